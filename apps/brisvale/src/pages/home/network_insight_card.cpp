/*
 * Builds the three rows of the network card and shows them. networkInsightViewFor turns the
 * connection state, the node, the catalog and the round trip into finished label and value texts,
 * so the widget holds no display logic. The constructor creates empty labels once; setView then
 * writes text into them in place and keeps the last view for comparison.
 */
#include "pages/home/network_insight_card.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "pages/home/home_network_display.h"
#include "pages/home/home_surface_l10n.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"

namespace brisvale {

NetworkInsightView networkInsightViewFor(const AppLocalizations& l10n, const VpnUiState& state,
                                         const std::optional<NodeInfo>& node,
                                         const std::optional<NodeCatalogV2>& catalog,
                                         std::optional<int> localRoundTripMs, bool lastConnectSafeMode) {
  // Resolving takes no l10n and localizing gets only the resolved result, so the choice of what to
  // show cannot depend on the language.
  const HomeNetworkSnapshot snapshot = localizeHomeNetworkSnapshot(
      l10n, resolveHomeNetworkDisplay(catalog, localRoundTripMs, node, state, lastConnectSafeMode));
  return {
      {InsightMetric{zhOrEn(l10n, QStringLiteral("出口 IP"), QStringLiteral("Exit IP")), snapshot.exitIp},
       InsightMetric{zhOrEn(l10n, QStringLiteral("线路响应"), QStringLiteral("Line response")), snapshot.lineResponse},
       InsightMetric{zhOrEn(l10n, QStringLiteral("网络状态"), QStringLiteral("Network")), snapshot.networkStatus}}};
}

NetworkInsightCard::NetworkInsightCard(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  // The minimum matches the labels' fixed width of 72, so the values start at the same x in each
  // row; column 1 takes the remaining width.
  grid->setColumnMinimumWidth(0, 72);
  grid->setColumnStretch(1, 1);
  // Index i ties a name to a grid row and to the same row of the view, so this order must match
  // the one in networkInsightViewFor. For example, i = 1 gives "networkStatusCard.lineResponse"
  // and shows rows[1].
  const char* names[] = {"exitIp", "lineResponse", "networkStatus"};
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
    labels_[i]->setColour(AppThemeTokens::mutedText());
    labels_[i]->setMaxLines(2);
    labels_[i]->setFixedWidth(72);
    values_[i] = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
    values_[i]->setColour(AppThemeTokens::text());
    QFont font = values_[i]->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    values_[i]->setFont(font);
    values_[i]->setMaxLines(2);
    values_[i]->setObjectName(QStringLiteral("networkStatusCard.%1").arg(QLatin1String(names[i])));
    grid->addWidget(labels_[i], i, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(values_[i], i, 1, Qt::AlignVCenter);
  }
  auto* card = new GlassCard(content, GlassCard::kDefaultPadding, this);
  // The group readers get is the card.
  setAutomationKey(*card, u"network-status-card");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void NetworkInsightCard::setView(const NetworkInsightView& view) {
  // A first view with only empty texts equals the default view_ and returns here, which is
  // harmless because the labels start empty.
  if (view == view_) return;
  view_ = view;
  for (std::size_t i = 0; i < view.rows.size(); ++i) {
    labels_[i]->setText(view.rows[i].label);
    values_[i]->setText(view.rows[i].value);
  }
}

}  // namespace brisvale
