/*
 * Turns a connection state into the texts and flags of the failure-details panel, then builds the
 * panel's widgets from them once. failureActionPanelViewFor depends only on the language and the
 * state it is given, so its result can be compared or tested without a widget. The constructor
 * reads the view's flags to decide whether anything is built and which main buttons appear, and
 * moves each action it needs into its button. There is no setter, so a later state needs a new
 * panel.
 */
#include "pages/home/failure_action_panel.h"

#include <QVBoxLayout>

#include "pages/home/connection_surface_l10n.h"
#include "pages/home/home_surface_l10n.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/candidate_fallback_detail_section.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/glass_card.h"
#include "widgets/primary_action_button.h"
#include "widgets/variant_button.h"

namespace brisvale {

namespace {

// Both strings are built before zhOrEn chooses one by the active language. The Chinese literals
// are UTF-16 and the English ones UTF-8.
QString pick(const AppLocalizations& l10n, const char16_t* zh, const char* en) {
  return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf8(en));
}

// The name is read as Latin-1, so keep it to plain ASCII. The button takes over the action.
VariantButton* outlined(const QString& label, const char* name, TapAction action, std::optional<char16_t> icon,
                        QWidget* parent) {
  auto* button = new VariantButton(label, "outlined", std::move(action), icon, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

FailureActionPanelView failureActionPanelViewFor(const AppLocalizations& l10n, const VpnUiState& state) {
  FailureActionPanelView view;
  // Either condition is enough: a connected state that still carries a lastError gives visible =
  // true, and so does a failed phase with no lastError.
  view.visible = state.phase == VpnConnectionPhase::failed || state.lastError.has_value();
  // This one flag selects the title here and the hint and buttons in the constructor, which keeps
  // the wording and the offered actions in step.
  view.tunnelActive = isFailedWithActiveTunnel(state);
  view.title = view.tunnelActive ? pick(l10n, u"连接验证未通过", "Connection check did not pass")
                                 : pick(l10n, u"连接失败", "Connection failed");
  view.text = localizeUserFacingStatusMessage(l10n, state.lastError);
  view.cleanupHint =
      pick(l10n, u"正在清理上一次连接，请稍候重试。", "Cleaning up the previous connection. Please wait and retry.");
  // Both sets of button labels are filled whatever the flag says; the constructor picks the set to
  // show.
  view.disconnectAndRetry = pick(l10n, u"断开并重试", "Disconnect & retry");
  view.disconnect = pick(l10n, u"断开", "Disconnect");
  view.retry = pick(l10n, u"重试当前线路", "Retry this line");
  view.switchLine = pick(l10n, u"切换线路", "Switch line");
  view.submitTicket = pick(l10n, u"提交工单", "Submit ticket");
  view.exportDiagnostics = pick(l10n, u"导出诊断", "Export diagnostics");
  view.copyLog = pick(l10n, u"复制日志", "Copy log");
  return view;
}

FailureActionPanel::FailureActionPanel(const FailureActionPanelView& view, const VpnUiState& state,
                                       FailureActionPanelActions actions, QWidget* parent)
    : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("failureActionPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Nothing is built for an invisible view: the layout stays empty and the actions are dropped
  // unused. The explicit hide() matters because Qt then keeps the panel hidden when its parent is
  // shown.
  if (!view.visible) {
    hide();
    return;
  }
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* title = new ElidedLabel(view.title, AppTextStyle::titleMedium, content);
  title->setColour(AppThemeTokens::error());
  title->setObjectName(QStringLiteral("failurePanel.title"));
  column->addWidget(title);
  auto* text = new ElidedLabel(view.text, AppTextStyle::bodyMedium, content);
  text->setObjectName(QStringLiteral("failurePanel.text"));
  column->addWidget(text);
  if (view.tunnelActive) {
    auto* hint = new ElidedLabel(view.cleanupHint, AppTextStyle::bodySmall, content);
    hint->setColour(AppThemeTokens::mutedText());
    hint->setObjectName(QStringLiteral("failurePanel.hint"));
    column->addWidget(hint);
  }
  // This section reads the state itself, not the view, so the caller has to pass the same state
  // the view was made from.
  column->addWidget(new CandidateFallbackDetailSection(state, content));
  // Each branch moves different members out of actions, so no action is moved twice; those of the
  // other branch are dropped with the parameter.
  if (view.tunnelActive) {
    auto* retry = new PrimaryActionButton(view.disconnectAndRetry, std::move(actions.disconnectAndRetry),
                                          AppIcons::restartAlt, content);
    retry->setObjectName(QStringLiteral("failurePanel.disconnectAndRetry"));
    column->addWidget(retry);
    auto* disconnect =
        outlined(view.disconnect, "failurePanel.disconnect", std::move(actions.disconnect), AppIcons::linkOff, content);
    column->addWidget(disconnect);
  } else {
    auto* retry = new PrimaryActionButton(view.retry, std::move(actions.retry), AppIcons::refresh, content);
    retry->setObjectName(QStringLiteral("failurePanel.retry"));
    column->addWidget(retry);
  }
  // These four actions are offered with or without a tunnel. The buttons are children of row
  // because its flow layout places them.
  auto* row = new QWidget(content);
  auto* flow = new FlowLayout(row, FlowLayout::Alignment::start, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(
      outlined(view.switchLine, "failurePanel.switchLine", std::move(actions.switchLine), std::nullopt, row));
  flow->addWidget(
      outlined(view.submitTicket, "failurePanel.submitTicket", std::move(actions.submitTicket), std::nullopt, row));
  flow->addWidget(outlined(view.exportDiagnostics, "failurePanel.exportDiagnostics",
                           std::move(actions.exportDiagnostics), std::nullopt, row));
  flow->addWidget(outlined(view.copyLog, "failurePanel.copyLog", std::move(actions.copyLog), std::nullopt, row));
  column->addWidget(row);

  auto* card = new GlassCard(content, GlassCard::kDefaultPadding, this);
  card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::error(), 38));
  layout->addWidget(card);
}

}  // namespace brisvale
