#include "widgets/automation_key.h"

#include <QAbstractButton>
#include <QWidget>

#include "widgets/accessible_semantics.h"

namespace brisvale {

namespace {
constexpr char kKeyProperty[] = "automationKey";
}

void setAutomationKey(QWidget& widget, QStringView key) {
  const QString text = key.toString();
  widget.setObjectName(text);
  // A text is named by what it shows.
  if (!isAccessibleStaticText(widget)) widget.setAccessibleName(text);
  // A toolkit button named by its key keeps its text as its description (the kit's own
  // controls give theirs as they change).
  const auto* button = qobject_cast<const QAbstractButton*>(&widget);
  if (button && !dynamic_cast<const AccessibleSemantics*>(&widget) && widget.accessibleDescription().isEmpty()) {
    widget.setAccessibleDescription(button->text());
  }
  widget.setProperty(kKeyProperty, text);
}

QString automationKey(const QWidget& widget) { return widget.property(kKeyProperty).toString(); }

}  // namespace brisvale
