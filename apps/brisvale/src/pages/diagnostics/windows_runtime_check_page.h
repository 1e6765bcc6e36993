#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

#include "pages/diagnostics/windows_runtime_check_view.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ElidedLabel;
class FactList;
class GlassCard;
class IconButton;
class PrimaryActionButton;
class ProgressIndicator;

// Runs the non-destructive Windows self-check when it opens and again on request, and shows
// the overall level, the installation and service facts, every error and warning with its
// advice and code, and the single checks. Chinese only. Both controls that start a check are
// disabled while one runs, so runs never overlap; a check that ends after the screen closed
// changes nothing. Built once, updated in place.
//
// Keys: "runtimeCheck.refresh" (app bar), "runtimeCheck.rerun", "runtimeCheck.progress",
// "runtimeCheck.error", "runtimeCheck.summary", "runtimeCheck.overall", "runtimeCheck.facts",
// "runtimeCheck.message" (each card), "runtimeCheck.items".
class WindowsRuntimeCheckPage final : public QWidget {
  Q_OBJECT

 public:
  explicit WindowsRuntimeCheckPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(WindowsRuntimeCheckPage)

  const WindowsRuntimeCheckPageState& state() const { return state_; }
  const WindowsRuntimeCheckView& view() const { return view_; }

 private:
  struct MessageCard {
    GlassCard* card;
    ElidedLabel* title;
    ElidedLabel* description;
    ElidedLabel* suggestion;
    ElidedLabel* code;
  };

  QCoro::Task<void> _runCheck();
  void apply();
  MessageCard& messageCard(int index);

  platform::ProviderContainer& container_;
  WindowsRuntimeCheckPageState state_;
  WindowsRuntimeCheckView view_;
  IconButton* refresh_;
  ProgressIndicator* progress_;
  QWidget* progressRow_;
  GlassCard* errorCard_;
  ElidedLabel* errorText_;
  GlassCard* summary_;
  ElidedLabel* overall_;
  FactList* facts_;
  QWidget* messagesBox_;
  GlassCard* itemsCard_;
  ElidedLabel* itemLines_;
  PrimaryActionButton* rerun_;
  std::vector<MessageCard> messages_;
};

}  // namespace brisvale
