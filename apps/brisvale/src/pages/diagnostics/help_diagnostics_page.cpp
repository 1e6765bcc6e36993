/*
 * Builds the help screen once with empty labels, then fills them from the localisation watch, so a
 * language change rewrites the texts in place and keeps the widgets. The connection state and the
 * selected node are only stored, and are read when a report is copied or shared. The two remaining
 * buttons open further pages through the page factories.
 */
#include "pages/diagnostics/help_diagnostics_page.h"

#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/diagnostics/diagnostic_report_actions.h"
#include "pages/diagnostics/diagnostics_sources.h"
#include "pages/diagnostics/help_diagnostics_texts.h"
#include "pages/page_factories.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/variant_button.h"

namespace brisvale {

namespace {

// The children arrive without a parent; adding them to the layout of the box makes the box their
// owner. They stack in list order with no outer margin, so the surrounding card alone sets the
// padding.
QWidget* column(std::initializer_list<QWidget*> children, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* child : children) layout->addWidget(child);
  return box;
}

}  // namespace

HelpDiagnosticsPage::HelpDiagnosticsPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      appBar_(new AppBar),
      heading_(new ElidedLabel(QString(), AppTextStyle::headlineMedium)),
      intro_(new ElidedLabel(QString(), AppTextStyle::bodySmall)),
      copy_(new PrimaryActionButton(
          QString(), [this] { copyReport(); }, AppIcons::contentCopy)),
      share_(new VariantButton(
          QString(), "outlined", [this] { shareReport(); }, AppIcons::share)),
      selfCheck_(new VariantButton(
          QString(), "outlined", [this] { openSelfCheck(); }, AppIcons::desktopWindows)),
      technicalDetails_(new VariantButton(QString(), "text", [this] { openTechnicalDetails(); })),
      watcher_(container) {
  setObjectName(QStringLiteral("helpDiagnosticsPage"));
  setAutomationKey(*copy_, u"helpDiagnostics.copy");
  setAutomationKey(*share_, u"helpDiagnostics.share");
  setAutomationKey(*selfCheck_, u"helpDiagnostics.selfCheck");
  setAutomationKey(*technicalDetails_, u"helpDiagnostics.technicalDetails");

  auto* body = new ScrollBody;
  body->addWidget(new GlassCard(column({heading_, intro_}, 8)));
  // Both question cards must be made before the localisation watch is added: makeQuestionCard sets
  // the label pointers that applyTexts dereferences, and a first value may arrive during the watch
  // call.
  body->addWidget(makeQuestionCard(connectionFails_));
  body->addWidget(makeQuestionCard(verifying_));
  body->addWidget(copy_);
  body->addWidget(share_);
  body->addWidget(selfCheck_);
  body->addWidget(technicalDetails_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar_, body));

  // The texts are chosen whole by one test, Chinese or not, so a screen never mixes two languages.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    applyTexts(helpDiagnosticsTexts(isZh(*l10n)));
  });
  // Nothing on this screen displays the state or the node, so a change needs no redraw.
  watcher_.watch(diagnosticsConnectionStateProvider, [this](const VpnUiState& state) { state_ = state; });
  watcher_.watch(diagnosticsSelectedNodeProvider,
                 [this](const std::optional<NodeInfo>& node) { selectedNode_ = node; });
}

// The card is passed by reference because the new labels are written back into the page's member,
// where applyTexts finds them. The returned widget owns the labels; the struct only points to
// them.
QWidget* HelpDiagnosticsPage::makeQuestionCard(QuestionCard& card) {
  card.question = new ElidedLabel(QString(), AppTextStyle::titleMedium);
  card.answer = new ElidedLabel(QString(), AppTextStyle::bodyMedium);
  card.answer->setColour(AppThemeTokens::mutedText());
  card.answer->setLineHeight(1.4);
  return new GlassCard(column({card.question, card.answer}, 8));
}

// A label added to the page needs its line here, as the constructor gives it no text.
void HelpDiagnosticsPage::applyTexts(const HelpDiagnosticsTexts& texts) {
  appBar_->setTitle(texts.title);
  appBar_->setBackLabel(texts.backLabel);
  heading_->setText(texts.heading);
  intro_->setText(texts.intro);
  connectionFails_.question->setText(texts.connectionFails.question);
  connectionFails_.answer->setText(texts.connectionFails.answer);
  verifying_.question->setText(texts.verifying.question);
  verifying_.answer->setText(texts.verifying.answer);
  copy_->setLabel(texts.copyLabel);
  share_->setLabel(texts.shareLabel);
  selfCheck_->setLabel(texts.selfCheckLabel);
  technicalDetails_->setLabel(texts.technicalDetailsLabel);
  // The snack bar text has no widget to hold it yet, so it is kept for the next copy.
  copiedText_ = texts.copiedSnackBar;
}

void HelpDiagnosticsPage::copyReport() {
  // The text is passed by value, so a language change while the report is being built does not
  // alter the snack bar of a copy already started.
  platform::spawn(copyDiagnosticReport(container_.read(diagnosticReportSourceProvider),
                                       DiagnosticReportRequest::of(selectedNode_, state_), this, copiedText_),
                  QStringLiteral("copy the diagnostic report"));
}

// Neither the page nor a text is passed, since sharing shows nothing on this screen when it
// finishes.
void HelpDiagnosticsPage::shareReport() {
  platform::spawn(shareDiagnosticReport(container_.read(diagnosticReportSourceProvider),
                                        DiagnosticReportRequest::of(selectedNode_, state_)),
                  QStringLiteral("share the diagnostic report"));
}

void HelpDiagnosticsPage::openSelfCheck() {
  // The new page is created only once a navigator is found, so a press without one does nothing
  // and leaves no page without an owner.
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->pushWithoutResult(container_.read(pageFactoriesProvider).windowsRuntimeCheckPage(container_));
  }
}

void HelpDiagnosticsPage::openTechnicalDetails() {
  if (Navigator* navigator = Navigator::of(this)) {
    // The factories are read at the press, so an override in the container decides which page
    // opens. The container is passed on, which gives the new page the same providers as this one.
    navigator->pushWithoutResult(container_.read(pageFactoriesProvider).debugDiagnosticsPage(container_));
  }
}

}  // namespace brisvale
