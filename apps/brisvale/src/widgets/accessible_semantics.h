#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace brisvale {

// How a widget of the kit that paints its own text, stands for a control or groups what it
// holds shows itself to assistive technology (screen readers, UI automation): a role, the full
// text it shows (also where the painting elides or scales it down) and, for a choice, whether it
// is checked. A widget derives from it beside its Qt base; the kit's accessibility factory
// gives every such widget one interface. By the role:
// - a static text is named by its text (an automation key stays its object name);
// - a control (a button, a page tab, a choice) reads its own text once: named by its
//   automation key (the accessible name), or without one by its first text; described by its
//   texts (those after the first without a key). The labels and icons inside it are left out
//   of its children (they are the kit's texts: a toolkit label's changes would reach no
//   reader); the nodes of their own inside it (nested controls, fields) stay its children,
//   with their texts their own: the kit's reached through the plain containers between, a
//   toolkit widget only as a direct child (its own interface names the widget above it as its
//   parent). Unavailable while inert; checkable and checked for a choice;
// - a group (a card no one taps) is named by its key or unnamed, never by the texts inside
//   it, which stay its children;
// - a dialog or a pane is named by its text (its title).
// A set accessible description wins over the texts.
class AccessibleSemantics {
 public:
  virtual ~AccessibleSemantics() = default;
  AccessibleSemantics(const AccessibleSemantics&) = delete;
  AccessibleSemantics& operator=(const AccessibleSemantics&) = delete;

  QAccessible::Role accessibleRole() const { return role_; }
  // Before readers first ask for the widget: they keep the role they got.
  void setAccessibleRole(QAccessible::Role role);
  // None: not a choice.
  std::optional<bool> accessibleChecked() const { return checked_; }
  void setAccessibleChecked(std::optional<bool> checked);

  // The full text the widget shows; a control's texts one per line.
  virtual QString accessibleText() const = 0;
  // Shown as a control but ignoring the mouse and the keyboard.
  virtual bool isAccessibleInert() const { return false; }

 protected:
  // `self` is the widget deriving from this (its QWidget part is built first).
  AccessibleSemantics(QWidget& self, QAccessible::Role role);

  // After the shown text changed: readers get a name change, or the control holding the text
  // (or a control named by its key) a description change. A part of a control shown, hidden
  // or removed tells the control by itself.
  void accessibleTextChanged();

 private:
  QWidget& self_;
  QAccessible::Role role_;
  std::optional<bool> checked_;
};

// Whether readers take a node of `role` for a control: a button, a page tab, a choice.
bool isAccessibleControlRole(QAccessible::Role role);
// Whether `widget` is a static text for readers: a label or a kit text.
bool isAccessibleStaticText(const QWidget& widget);
// Whether readers get `widget` as a node of its own inside a control (a nested control, a field,
// a toolkit button), not as a part whose text the control reads.
bool isAccessibleNodeOfItsOwn(const QWidget& widget);

// The texts a control reads as its own, in child order: those of the visible labels and kit
// texts under it, reached through plain containers; the texts of the nodes of their own inside
// it (nested controls, fields) are theirs. One per line.
QString textsReadBy(const QWidget& control);
// The nodes of their own a control holds, in child order (hidden ones too): what readers get
// as its children.
QList<QWidget*> nodesHeldBy(const QWidget& control);

// Sees every change event the kit's widgets send, also while accessibility is off (Qt then
// drops them: always so on the offscreen platform), for tests. Returns the one it replaces;
// none removes it.
using AccessibleEventObserver = void (*)(QAccessibleEvent& event);
AccessibleEventObserver installAccessibleEventObserver(AccessibleEventObserver observer);

}  // namespace brisvale
