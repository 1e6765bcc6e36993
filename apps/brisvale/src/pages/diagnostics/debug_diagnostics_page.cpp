/*
 * Shows a live technical text that is rebuilt whenever a watched provider delivers a value. Each
 * build draws the text at once from inputs_, then starts an asynchronous read of the cached
 * profile, which draws it again when it completes. A generation number lets only the newest read
 * store its result. The copy and share buttons work from the same stored state and selection.
 */
#include "pages/diagnostics/debug_diagnostics_page.h"

#include <QVBoxLayout>

#include <exception>

#include "pages/diagnostics/diagnostic_report_actions.h"
#include "pages/diagnostics/diagnostics_sources.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/automation_key.h"
#include "widgets/candidate_fallback_detail_section.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/scroll_body.h"
#include "widgets/selectable_text_block.h"
#include "widgets/shown_guard.h"
#include "widgets/variant_button.h"

namespace brisvale {

DebugDiagnosticsPage::DebugDiagnosticsPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      text_(new SelectableTextBlock),
      fallback_(new CandidateFallbackDetailSection(VpnUiState::initial())),
      copy_(new VariantButton(QStringLiteral("复制诊断日志"), "filled", [this] { copyReport(); })),
      share_(new VariantButton(QStringLiteral("分享诊断日志 TXT"), "outlined", [this] { shareReport(); })),
      watcher_(container) {
  setObjectName(QStringLiteral("debugDiagnosticsPage"));
  setAutomationKey(*text_, u"debugDiagnostics.text");
  setAutomationKey(*copy_, u"debugDiagnostics.copy");
  setAutomationKey(*share_, u"debugDiagnostics.share");
  text_->useMonospace();

  auto* body = new ScrollBody;
  body->addWidget(text_);
  body->addWidget(fallback_);
  body->addWidget(copy_);
  body->addWidget(share_);
  auto* appBar = new AppBar(QStringLiteral("开发诊断"));
  appBar->setBackLabel(QStringLiteral("返回"));
  auto* scaffold = new GradientScaffold(appBar, body);
  scaffold->setBackground(ScaffoldBackground::plain);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold);

  watcher_.watch(diagnosticsDeviceFactsProvider, [this](const DeviceFacts& device) {
    inputs_.device = device;
    build();
  });
  // The fallback section is a separate widget and does not read inputs_, so it is given the state
  // here as well.
  watcher_.watch(diagnosticsConnectionStateProvider, [this](const VpnUiState& state) {
    inputs_.state = state;
    fallback_->setState(state);
    build();
  });
  // The whole node is kept for the report request, while the text needs only its id.
  watcher_.watch(diagnosticsSelectedNodeProvider, [this](const std::optional<NodeInfo>& node) {
    selectedNode_ = node;
    inputs_.selectedNodeId = node ? std::optional<QString>(node->id) : std::nullopt;
    build();
  });
  // The first build, once every value is in.
  watching_ = true;
  build();
}

void DebugDiagnosticsPage::build() {
  // A callback that runs while the constructor is still adding watches stores its value and stops
  // here, so opening the page causes one build and one profile read, not one for each watch.
  if (!watching_) return;
  showText();
  // The number is raised before the read starts. If build 2 begins while read 1 is waiting, read 1
  // later finds readGeneration_ at 2 and drops its profile.
  platform::spawn(readCachedProfile(++readGeneration_), QStringLiteral("read the cached profile"));
}

QCoro::Task<void> DebugDiagnosticsPage::readCachedProfile(int generation) {
  // The guard and the reader are set up before the wait, while the page certainly exists. As a
  // local, the reader stays alive in the coroutine frame until its task ends.
  const ShownGuard shown(this);
  const CachedProfileReader read = container_.read(cachedProfileReaderProvider);
  platform::Attempt<std::optional<platform::Json>> readOut = co_await platform::attempt([&] { return read(); });
  if (readOut.error)
    platform::handleError(readOut.error, [](const std::exception&) {});  // a failed read shows no profile
  std::optional<platform::Json> profile = readOut.value ? std::move(*readOut.value) : std::nullopt;

  // The guard must be tested first: readGeneration_ belongs to the page and may not be touched
  // once the page is gone.
  if (!shown || generation != readGeneration_) co_return;
  inputs_.cachedProfile = std::move(profile);
  showText();
}

void DebugDiagnosticsPage::showText() { text_->setText(debugDiagnosticsText(inputs_)); }

void DebugDiagnosticsPage::copyReport() {
  // The request is built before the task first waits, so a later change of node or state does not
  // alter this report.
  platform::spawn(copyDiagnosticReport(container_.read(diagnosticReportSourceProvider),
                                       DiagnosticReportRequest::of(selectedNode_, inputs_.state), this,
                                       QStringLiteral("已复制诊断日志")),
                  QStringLiteral("copy the diagnostic report"));
}

void DebugDiagnosticsPage::shareReport() {
  platform::spawn(shareDiagnosticReport(container_.read(diagnosticReportSourceProvider),
                                        DiagnosticReportRequest::of(selectedNode_, inputs_.state)),
                  QStringLiteral("share the diagnostic report"));
}

}  // namespace brisvale
