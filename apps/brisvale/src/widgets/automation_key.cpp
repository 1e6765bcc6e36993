#include "widgets/automation_key.h"

#include <QWidget>

namespace brisvale {

namespace {
constexpr char kKeyProperty[] = "automationKey";
}

void setAutomationKey(QWidget& widget, QStringView key) {
  const QString text = key.toString();
  widget.setObjectName(text);
  widget.setAccessibleName(text);
  widget.setProperty(kKeyProperty, text);
}

QString automationKey(const QWidget& widget) { return widget.property(kKeyProperty).toString(); }

}  // namespace brisvale
