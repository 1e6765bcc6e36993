/*
 * Keeps a short failure card for the home screen up to date with the connection state.
 * homeFailureCompactViewFor reduces a state to texts and flags; the constructor creates every
 * widget once, and setView then only changes labels and visibility, so the buttons keep their
 * actions across updates. Both the disconnect and the retry button exist from the start, and
 * tunnelActive decides which one is seen. The card does not apply the view's visible flag to
 * itself.
 */
#include "pages/home/home_failure_compact.h"

#include <QVBoxLayout>

#include "pages/home/connection_surface_l10n.h"
#include "pages/home/home_surface_l10n.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/glass_card.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

HomeFailureCompactView homeFailureCompactViewFor(const AppLocalizations& l10n, const VpnUiState& state) {
  // Captures l10n by reference, which is fine because the lambda is not kept beyond this call.
  auto pick = [&l10n](const char16_t* zh, const char* en) {
    return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf8(en));
  };
  HomeFailureCompactView view;
  // The same test as in failureActionPanelViewFor; change both together, or the card and the
  // details panel will disagree on what counts as a failure.
  view.visible = state.phase == VpnConnectionPhase::failed || state.lastError.has_value();
  view.tunnelActive = isFailedWithActiveTunnel(state);
  view.title = view.tunnelActive ? pick(u"连接验证未通过", "Connection check did not pass")
                                 : pick(u"连接失败", "Connection failed");
  // With the tunnel up the title has to say enough: the text is empty here and setView hides its
  // label as well.
  view.text = view.tunnelActive ? QString() : localizeUserFacingStatusMessage(l10n, state.lastError);
  view.disconnect = pick(u"断开", "Disconnect");
  view.retry = pick(u"重试当前线路", "Retry this line");
  view.switchLine = pick(u"切换线路", "Switch line");
  view.submitTicket = pick(u"提交工单", "Submit ticket");
  view.exportDiagnostics = pick(u"导出诊断", "Export diagnostics");
  view.failureDetails = pick(u"故障详情", "Failure details");
  return view;
}

// The title, text and button labels start empty; setView has to run before the card says anything.
HomeFailureCompact::HomeFailureCompact(HomeFailureCompactActions actions, QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  title_->setColour(AppThemeTokens::error());
  title_->setObjectName(QStringLiteral("failureCompact.title"));
  text_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  text_->setColour(AppThemeTokens::mutedText());
  text_->setMaxLines(3);
  text_->setObjectName(QStringLiteral("failureCompact.text"));
  auto* buttons = new QWidget(content);
  auto* flow = new FlowLayout(buttons, FlowLayout::Alignment::start, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  // slot is a reference to the member pointer, so each call fills one member. The order of the
  // calls is the order of the buttons in the wrapping row.
  auto add = [&](VariantButton*& slot, const char* variant, TapAction action, const char* name) {
    slot = new VariantButton(QString(), variant, std::move(action), std::nullopt, buttons);
    if (name != nullptr) slot->setObjectName(QString::fromLatin1(name));
    flow->addWidget(slot);
  };
  // Gets no object name, as it is identified by the automation key set next.
  add(disconnect_, "outlined", std::move(actions.forceDisconnect), nullptr);
  setAutomationKey(*disconnect_, u"force-disconnect-button");
  add(retry_, "filled", std::move(actions.retry), "failureCompact.retry");
  add(switchLine_, "outlined", std::move(actions.switchLine), "failureCompact.switchLine");
  add(submitTicket_, "outlined", std::move(actions.submitTicket), "failureCompact.submitTicket");
  add(export_, "outlined", std::move(actions.exportDiagnostics), "failureCompact.exportDiagnostics");
  add(details_, "text", std::move(actions.failureDetails), "failureCompact.failureDetails");

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(title_);
  column->addWidget(text_);
  // Comes on top of the column's spacing of 8, setting the buttons a little apart from the text.
  column->addSpacing(2);
  column->addWidget(buttons);
  auto* card = new GlassCard(content, GlassCard::kDefaultPadding, this);
  card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::error(), 35));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void HomeFailureCompact::setView(const HomeFailureCompactView& view) {
  // An unchanged view stops here, so repeated state updates do not touch the widgets. A language
  // change alters the strings and therefore gets through.
  if (view == view_) return;
  view_ = view;
  title_->setText(view.title);
  text_->setText(view.text);
  // With tunnelActive true, the text and retry are hidden and disconnect is shown; with false it
  // is the reverse.
  setShown(*text_, !view.tunnelActive);
  disconnect_->setLabel(view.disconnect);
  setShown(*disconnect_, view.tunnelActive);
  retry_->setLabel(view.retry);
  setShown(*retry_, !view.tunnelActive);
  // The remaining buttons are shown in both cases, so only their labels are set.
  switchLine_->setLabel(view.switchLine);
  submitTicket_->setLabel(view.submitTicket);
  export_->setLabel(view.exportDiagnostics);
  details_->setLabel(view.failureDetails);
}

}  // namespace brisvale
