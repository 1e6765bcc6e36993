#pragma once

#include <QWidget>

#include <optional>

#include "models/node_info.h"
#include "pages/diagnostics/debug_diagnostics_text.h"
#include "platform/state/provider_watcher.h"

namespace brisvale {

class CandidateFallbackDetailSection;
class SelectableTextBlock;
class VariantButton;

// The technical facts support asks for, as plain selectable text on a plain page (device,
// selection, connection state, last self-check, the cached tunnel profile with its secret
// values masked), and the same copy and share of the report as the help diagnostics screen.
// Chinese only. Every change of the state or the selection reads the cached profile again; a
// read that a newer one overtook is dropped, and the lines of the last read stay until the
// next one completes.
//
// Keys: "debugDiagnostics.text", "debugDiagnostics.copy", "debugDiagnostics.share".
class DebugDiagnosticsPage final : public QWidget {
  Q_OBJECT

 public:
  explicit DebugDiagnosticsPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DebugDiagnosticsPage)

  // What the text shows now.
  const DebugDiagnosticsInputs& inputs() const { return inputs_; }

 private:
  // A build: the text at once, then a new read of the cached profile.
  void build();
  QCoro::Task<void> readCachedProfile(int generation);
  void showText();
  void copyReport();
  void shareReport();

  platform::ProviderContainer& container_;
  SelectableTextBlock* text_;
  CandidateFallbackDetailSection* fallback_;
  VariantButton* copy_;
  VariantButton* share_;
  DebugDiagnosticsInputs inputs_;
  std::optional<NodeInfo> selectedNode_;
  int readGeneration_ = 0;
  bool watching_ = false;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
