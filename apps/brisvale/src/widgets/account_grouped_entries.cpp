/*
 * Builds a card of stacked rows: each entry pairs a tappable row with an optional divider below
 * it, and the group puts the entries into one column inside a glass card. Spacing and margins are
 * zero throughout, so the layouts here add no gaps between rows.
 */
#include "widgets/account_grouped_entries.h"

#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/divider.h"
#include "widgets/glass_card.h"

namespace brisvale {

AccountGroupedEntry::AccountGroupedEntry(char16_t icon, const QString& title, const QString& subtitle, TapAction action,
                                         bool divider, QWidget* parent)
    : QWidget(parent),
      row_(new CompactRow(icon, title, subtitle, std::move(action), AppIcons::chevronRight,
                          CompactRow::EmptySubtitle::kept, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(row_);
  if (divider) {
    // Created only on request; divider_ otherwise stays null, which is what hasDivider tests.
    divider_ = new Divider(kDividerIndent, AppThemeTokens::divider(), this);
    layout->addWidget(divider_);
  }
}

bool AccountGroupedEntry::hasDivider() const { return divider_ != nullptr; }

AccountGroupedEntries::AccountGroupedEntries(const QList<QWidget*>& entries, QWidget* parent)
    : QWidget(parent), entries_(entries) {
  // Has no parent yet; it is handed to the card below once filled.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (QWidget* entry : entries) {
    // Adding an entry reparents it to the content widget, so the list in entries_ does not own
    // them.
    column->addWidget(entry);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GlassCard(content, QMargins(), this));
}

}  // namespace brisvale
