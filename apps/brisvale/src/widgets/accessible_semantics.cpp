#include "widgets/accessible_semantics.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace brisvale {

namespace {

AccessibleEventObserver eventObserver = nullptr;

// The widgets whose text holds the texts inside them.
bool takesInnerTexts(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::PageTab || role == QAccessible::RadioButton ||
         role == QAccessible::CheckBox || role == QAccessible::Dialog;
}

AccessibleSemantics* semanticsOf(QObject* object) {
  return object && object->isWidgetType() ? dynamic_cast<AccessibleSemantics*>(static_cast<QWidget*>(object)) : nullptr;
}

void collectTexts(const QWidget& root, const QWidget& widget, QStringList& texts) {
  for (QObject* child : widget.children()) {
    if (!child->isWidgetType()) continue;
    const auto* part = static_cast<const QWidget*>(child);
    if (!part->isVisibleTo(&root)) continue;
    QString text;
    if (const auto* semantics = dynamic_cast<const AccessibleSemantics*>(part)) {
      // A control's text already holds its children's.
      texts.append(semantics->accessibleText());
      continue;
    }
    if (const auto* label = qobject_cast<const QLabel*>(part)) {
      texts.append(label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(part)) {
      texts.append(button->text());
    }
    collectTexts(root, *part, texts);
  }
}

}  // namespace

// One interface for every widget with semantics; it reads them from the widget on each call
// (nothing cached: texts and states change in place), and nothing once the widget is being
// destroyed.
class SemanticsInterface final : public QAccessibleWidget {
 public:
  SemanticsInterface(QWidget* widget, AccessibleSemantics& semantics)
      : QAccessibleWidget(widget, semantics.accessibleRole()) {}

  QAccessible::Role role() const override {
    const AccessibleSemantics* semantics = this->semantics();
    return semantics ? semantics->accessibleRole() : QAccessibleWidget::role();
  }

  QString text(QAccessible::Text kind) const override {
    const AccessibleSemantics* semantics = this->semantics();
    if (!semantics) return QAccessibleWidget::text(kind);
    const QString key = widget()->accessibleName();
    switch (kind) {
      case QAccessible::Name:
        return key.isEmpty() ? semantics->accessibleText() : key;
      case QAccessible::Description: {
        const QString set = widget()->accessibleDescription();
        if (!set.isEmpty() || key.isEmpty()) return set;
        return semantics->accessibleText();
      }
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const AccessibleSemantics* semantics = this->semantics();
    if (!semantics) return state;
    if (semantics->isAccessibleInert()) {
      state.disabled = true;
      state.focusable = false;
    }
    if (const std::optional<bool> checked = semantics->accessibleChecked()) {
      state.checkable = true;
      state.checked = *checked;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isDown()) {
      state.pressed = true;
    }
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (pressable()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == pressAction() && pressable()) {
      static_cast<QAbstractButton*>(widget())->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  AccessibleSemantics* semantics() const { return semanticsOf(object()); }

  bool pressable() const {
    const AccessibleSemantics* semantics = this->semantics();
    return semantics && qobject_cast<const QAbstractButton*>(widget()) && widget()->isEnabled() &&
           !semantics->isAccessibleInert();
  }
};

namespace {

QAccessibleInterface* semanticsFactory(const QString& /*className*/, QObject* object) {
  AccessibleSemantics* semantics = semanticsOf(object);
  return semantics ? new SemanticsInterface(static_cast<QWidget*>(object), *semantics) : nullptr;
}

}  // namespace

AccessibleSemantics::AccessibleSemantics(QWidget& self, QAccessible::Role role) : self_(self), role_(role) {
  // Before any interface of such a widget can be asked for (GUI thread only).
  static const bool installed = [] {
    QAccessible::installFactory(&semanticsFactory);
    return true;
  }();
  (void)installed;
}

void AccessibleSemantics::setAccessibleRole(QAccessible::Role role) { role_ = role; }

void AccessibleSemantics::setAccessibleChecked(std::optional<bool> checked) {
  if (checked == checked_) return;
  const bool wasChecked = checked_.value_or(false);
  checked_ = checked;
  if (!QAccessible::isActive() && eventObserver == nullptr) return;
  QAccessible::State changed;
  changed.checkable = true;
  changed.checked = wasChecked != checked_.value_or(false);
  QAccessibleStateChangeEvent event(&self_, changed);
  notify(event);
}

void AccessibleSemantics::notify(QAccessibleEvent& event) {
  if (eventObserver != nullptr) eventObserver(event);
  QAccessible::updateAccessibility(&event);
}

AccessibleEventObserver installAccessibleEventObserver(AccessibleEventObserver observer) {
  return std::exchange(eventObserver, observer);
}

void AccessibleSemantics::accessibleTextChanged() {
  // Nobody listens: spare the walk (and the interfaces Qt would make for the events).
  if (!QAccessible::isActive() && eventObserver == nullptr) return;
  const auto send = [](AccessibleSemantics& semantics) {
    QAccessibleEvent event(&semantics.self_, semantics.self_.accessibleName().isEmpty()
                                                 ? QAccessible::NameChanged
                                                 : QAccessible::DescriptionChanged);
    semantics.notify(event);
  };
  send(*this);
  for (QWidget* outer = self_.parentWidget(); outer; outer = outer->parentWidget()) {
    if (AccessibleSemantics* semantics = semanticsOf(outer); semantics && takesInnerTexts(semantics->role_)) {
      send(*semantics);
    }
  }
}

QString shownTextsUnder(const QWidget& root) {
  QStringList texts;
  collectTexts(root, root, texts);
  texts.removeAll(QString());
  return texts.join(u'\n');
}

}  // namespace brisvale
