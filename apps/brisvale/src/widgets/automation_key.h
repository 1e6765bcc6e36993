#pragma once

#include <QString>
#include <QStringView>

class QWidget;

namespace brisvale {

// The fixed key that UI automation drives a component by ("connect-button", ...): it is the
// widget's objectName and, but for a static text (named by what it shows), its accessible name
// (the label screen readers and automation see); a toolkit button's text, as it is when the key
// is set, becomes its description. Tests find the widget by it (tests/support: findByKey).
void setAutomationKey(QWidget& widget, QStringView key);
// The key set on `widget`, or empty.
QString automationKey(const QWidget& widget);

}  // namespace brisvale
