#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

#include "services/windows/windows_runtime_check_service.h"

namespace brisvale {

// The self-check screen's own state.
struct WindowsRuntimeCheckPageState {
  std::optional<WindowsRuntimeCheckResult> result;
  // The text form of the last check's failure.
  std::optional<QString> error;
  bool loading = true;
};

// One label and value of the summary card.
struct RuntimeCheckFact {
  QString label;
  QString value;
  bool operator==(const RuntimeCheckFact&) const = default;
};

// One error or warning card.
struct RuntimeCheckMessageCard {
  QString title;
  QColor titleColour;
  QString description;
  QString suggestion;  // "建议：..."
  QString code;        // "错误码：..."
  bool isError = false;
  bool operator==(const RuntimeCheckMessageCard&) const = default;
};

// What the screen shows for a state; its texts are Chinese whatever the language choice.
struct WindowsRuntimeCheckView {
  bool showsProgress = false;
  // Both controls that start a check.
  bool controlsEnabled = false;
  // "检测失败：" and the failure's text form.
  std::optional<QString> errorText;
  bool showsResult = false;
  QString overall;  // "总体状态：" and the level's label
  QColor overallColour;
  QList<RuntimeCheckFact> facts;
  // The errors, then the warnings, each in order.
  QList<RuntimeCheckMessageCard> messages;
  // One line per item: "label: level" and " (detail)" when it has one.
  QStringList itemLines;
};

// ok green, warning orange, error red, skipped muted.
QColor runtimeCheckLevelColour(WindowsRuntimeCheckLevel level);
// "installer" "安装器模式", "portable" "便携 zip 模式", "unknown" "未知布局", anything else as it is.
QString runtimeCheckLayoutLabel(const QString& mode);

WindowsRuntimeCheckView windowsRuntimeCheckView(const WindowsRuntimeCheckPageState& state);

}  // namespace brisvale
