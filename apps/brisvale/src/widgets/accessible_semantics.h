#pragma once

#include <QAccessible>
#include <QString>

#include <optional>

class QWidget;

namespace brisvale {

// How a widget of the kit that paints its own text, or stands for a control, shows itself to
// assistive technology (screen readers, UI automation): a role, the full text it shows (also
// where the painting elides or scales it down) and, for a choice, whether it is checked.
// A widget derives from it beside its Qt base; the kit's accessibility factory gives every
// such widget one interface:
// - name: the accessible name when one is set (the automation key), else the text;
// - description: the text when the name is set (a set description wins);
// - state: unavailable while inert, checkable and checked for a choice.
class AccessibleSemantics {
 public:
  virtual ~AccessibleSemantics() = default;
  AccessibleSemantics(const AccessibleSemantics&) = delete;
  AccessibleSemantics& operator=(const AccessibleSemantics&) = delete;

  QAccessible::Role accessibleRole() const { return role_; }
  void setAccessibleRole(QAccessible::Role role);
  // None: not a choice.
  std::optional<bool> accessibleChecked() const { return checked_; }
  void setAccessibleChecked(std::optional<bool> checked);

  // The full text the widget shows.
  virtual QString accessibleText() const = 0;
  // Shown as a control but ignoring the mouse and the keyboard.
  virtual bool isAccessibleInert() const { return false; }

 protected:
  // `self` is the widget deriving from this (its QWidget part is built first).
  AccessibleSemantics(QWidget& self, QAccessible::Role role);

  // After the shown text changed: readers get a name change (a description change when the
  // name is the key), and so does each control around it whose text includes this one.
  void accessibleTextChanged();

 private:
  void notify(QAccessibleEvent& event);

  QWidget& self_;
  QAccessible::Role role_;
  std::optional<bool> checked_;
};

// Sees every change event the kit's widgets send, also while accessibility is off (Qt then
// drops them: always so on the offscreen platform), for tests. Returns the one it replaces;
// none removes it.
using AccessibleEventObserver = void (*)(QAccessibleEvent& event);
AccessibleEventObserver installAccessibleEventObserver(AccessibleEventObserver observer);

// The texts shown under `root` (its own included), as readers get them, one per line: the
// visible descendants' accessible texts and labels' texts, in child order.
QString shownTextsUnder(const QWidget& root);

}  // namespace brisvale
