#pragma once

#include <QString>

namespace brisvale {

// One question and its answer.
struct HelpQuestion {
  QString question;
  QString answer;
  bool operator==(const HelpQuestion&) const = default;
};

// Every text of the help diagnostics screen in one language. The two links at the bottom read
// the same in both.
struct HelpDiagnosticsTexts {
  QString title;
  QString backLabel;
  QString heading;
  QString intro;
  HelpQuestion connectionFails;
  HelpQuestion verifying;
  QString copyLabel;
  QString shareLabel;
  QString selfCheckLabel;
  QString technicalDetailsLabel;
  QString copiedSnackBar;

  bool operator==(const HelpDiagnosticsTexts&) const = default;
};

HelpDiagnosticsTexts helpDiagnosticsTexts(bool zh);

}  // namespace brisvale
