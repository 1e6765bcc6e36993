#pragma once

#include <QWidget>

#include <optional>

#include "models/node_info.h"
#include "models/vpn_ui_state.h"
#include "platform/state/provider_watcher.h"

namespace brisvale {

class AppBar;
class ElidedLabel;
class PrimaryActionButton;
class VariantButton;
struct HelpDiagnosticsTexts;

// The user's way to hand the diagnostic report to support: two frequent questions, copy or
// share the report, and the ways to the self-check and the technical details. Chinese or
// English by the active language, except the two links at the bottom. Built once; the texts
// follow the language in place.
//
// Keys: "helpDiagnostics.copy", "helpDiagnostics.share", "helpDiagnostics.selfCheck",
// "helpDiagnostics.technicalDetails".
class HelpDiagnosticsPage final : public QWidget {
  Q_OBJECT

 public:
  explicit HelpDiagnosticsPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HelpDiagnosticsPage)

 private:
  struct QuestionCard {
    ElidedLabel* question;
    ElidedLabel* answer;
  };

  QWidget* makeQuestionCard(QuestionCard& card);
  void applyTexts(const HelpDiagnosticsTexts& texts);
  void copyReport();
  void shareReport();
  void openSelfCheck();
  void openTechnicalDetails();

  platform::ProviderContainer& container_;
  AppBar* appBar_;
  ElidedLabel* heading_;
  ElidedLabel* intro_;
  QuestionCard connectionFails_{};
  QuestionCard verifying_{};
  PrimaryActionButton* copy_;
  VariantButton* share_;
  VariantButton* selfCheck_;
  VariantButton* technicalDetails_;
  QString copiedText_;
  // The values of the last build; the actions take them.
  VpnUiState state_;
  std::optional<NodeInfo> selectedNode_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
