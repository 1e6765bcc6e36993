/*
 * Builds the report text from a request captured beforehand, then passes it to the clipboard or to
 * the source's share call. Both actions are coroutines that own their request, so the page may
 * change or close during the wait.
 */
#include "pages/diagnostics/diagnostic_report_actions.h"

#include <QClipboard>
#include <QGuiApplication>

#include "widgets/overlay_host.h"
#include "widgets/shown_guard.h"

namespace brisvale {

DiagnosticReportRequest DiagnosticReportRequest::of(const std::optional<NodeInfo>& selectedNode,
                                                    const VpnUiState& state) {
  return {selectedNode ? std::optional<QString>(selectedNode->id) : std::nullopt, state};
}

QCoro::Task<void> copyDiagnosticReport(DiagnosticReportSource* source, DiagnosticReportRequest request,
                                       const QWidget* page, QString copiedText) {
  // Made before the wait, because the raw page pointer may dangle afterwards.
  const ShownGuard shown(page);
  const QString text = co_await source->buildText(request.nodeId, request.nodeId, std::move(request.state));
  // Writing before the page check means that closing the page costs only the snack bar.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  if (!shown) co_return;
  if (OverlayHost* host = OverlayHost::of(shown.widget()))
    host->showSnackBar(copiedText, OverlayHost::kSnackBarDuration);
}

QCoro::Task<void> shareDiagnosticReport(DiagnosticReportSource* source, DiagnosticReportRequest request) {
  const QString text = co_await source->buildText(request.nodeId, request.nodeId, std::move(request.state));
  co_await source->shareText(text);
}

}  // namespace brisvale
