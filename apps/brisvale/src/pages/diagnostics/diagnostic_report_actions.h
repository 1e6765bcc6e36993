#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "models/node_info.h"
#include "models/vpn_ui_state.h"
#include "pages/diagnostics/diagnostics_sources.h"

class QWidget;

namespace brisvale {

// What a report is built from: the selected line's id (as both the current and the target
// node) and the connection state, copied from the screen's last build before the first wait.
struct DiagnosticReportRequest {
  std::optional<QString> nodeId;
  VpnUiState state;

  // The selected line's id (none without a selection) and the state.
  static DiagnosticReportRequest of(const std::optional<NodeInfo>& selectedNode, const VpnUiState& state);
};

// The copy and share actions of both diagnostics screens. They run to the end when the screen
// closes meanwhile (the report reaches the clipboard or the share sheet), and touch the screen
// only while it is still shown. Failures reach the caller (the tap's spawn boundary logs them;
// the screen shows nothing). `source` outlives the action.

// Builds the report, puts it on the clipboard as plain text, then shows `copiedText` as a snack
// bar over `page` when it is still shown.
QCoro::Task<void> copyDiagnosticReport(DiagnosticReportSource* source, DiagnosticReportRequest request,
                                       const QWidget* page, QString copiedText);
// Builds the report and hands it to the share sheet; no snack bar.
QCoro::Task<void> shareDiagnosticReport(DiagnosticReportSource* source, DiagnosticReportRequest request);

}  // namespace brisvale
