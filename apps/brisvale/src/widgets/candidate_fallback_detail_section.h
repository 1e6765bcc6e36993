#pragma once

#include <QWidget>

#include "models/vpn_ui_state.h"

namespace brisvale {

// The details of a connect that fell back from one entry point of a line to another, shown in
// the home screen's failure panel and on the technical diagnostics screen. It reads only the
// state's fallback diagnostics; without them (always, today: the connection controller never
// records any) it is hidden and takes no space. A state that carries them has no rendering yet:
// the section stays hidden for it too.
class CandidateFallbackDetailSection final : public QWidget {
  Q_OBJECT

 public:
  explicit CandidateFallbackDetailSection(const VpnUiState& state, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CandidateFallbackDetailSection)

  // Updates the section in place.
  void setState(const VpnUiState& state);
  bool hasDiagnostics() const { return hasDiagnostics_; }

 private:
  bool hasDiagnostics_ = false;
};

}  // namespace brisvale
