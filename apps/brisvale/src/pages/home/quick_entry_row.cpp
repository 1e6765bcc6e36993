/*
 * Lays out four icon-and-text tiles in a row and binds each to the action its caller supplied. The
 * tiles, their icons, keys and actions are fixed at construction, while the texts arrive later
 * through setLabels, so a language change only rewrites labels.
 */
#include "pages/home/quick_entry_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"

namespace brisvale {

// The position is the only link between a text and its tile: index 2 here must be the help text
// because the third tile runs actions.help.
std::array<QString, 4> quickEntryLabels(const AppLocalizations& l10n) {
  return {zhOrEn(l10n, QStringLiteral("线路"), QStringLiteral("Locations")),
          zhOrEn(l10n, QStringLiteral("会员"), QStringLiteral("Plans")),
          zhOrEn(l10n, QStringLiteral("帮助"), QStringLiteral("Help")),
          zhOrEn(l10n, QStringLiteral("我的"), QStringLiteral("Account"))};
}

QuickEntryRow::QuickEntryRow(QuickEntryActions actions, QWidget* parent) : QWidget(parent) {
  // Keeps one tile's icon, automation key and action side by side, so the loop below cannot pair
  // them wrongly.
  struct Tile {
    char16_t icon;
    const char16_t* key;
    TapAction action;
  };
  // Each action is moved out of the parameter once and moved again into its card, so `actions`
  // must not be read after this.
  Tile tiles[] = {{AppIcons::publicGlobe, u"bottom-tab-locations", std::move(actions.locations)},
                  {AppIcons::workspacePremium, u"bottom-tab-plans", std::move(actions.plans)},
                  {AppIcons::supportAgent, u"bottom-tab-help", std::move(actions.help)},
                  {AppIcons::personOutline, u"bottom-tab-account", std::move(actions.account)}};
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (std::size_t i = 0; i < std::size(tiles); ++i) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new IconLabel(tiles[i].icon, 22, AppThemeTokens::accent(), content), 0, Qt::AlignHCenter);
    texts_[i] = new ElidedLabel(QString(), AppTextStyle::labelLarge, content);
    texts_[i]->setMaxLines(1);
    texts_[i]->setAlignment(Qt::AlignHCenter);
    texts_[i]->setColour(AppThemeTokens::text());
    column->addWidget(texts_[i]);
    auto* card = new GlassCard(GlassCard::Kind::control, content, QMargins(6, 10, 6, 10), this);
    card->setAction(std::move(tiles[i].action));
    setAutomationKey(*card, QStringView(tiles[i].key));
    // The same stretch factor for each card shares the row's width evenly, whatever the length of
    // the labels.
    row->addWidget(card, 1);
  }
}

void QuickEntryRow::setLabels(const std::array<QString, 4>& labels) {
  // Equal labels return early; until the first real set, both labels_ and the shown texts are
  // empty, so they agree.
  if (labels == labels_) return;
  labels_ = labels;
  for (std::size_t i = 0; i < labels.size(); ++i) texts_[i]->setText(labels[i]);
}

}  // namespace brisvale
