/*
 * Builds the card's widgets once and from then on only changes their contents. The constructor
 * creates them with empty texts, then sends the first model and action through setModel and
 * setRefresh, the same path later updates take. One colour from the model drives both the pill and
 * the border, so they change together.
 */
#include "pages/plans/membership_entitlement_status_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/icon_button.h"
#include "widgets/status_pill.h"

namespace brisvale {

MembershipEntitlementStatusCard::MembershipEntitlementStatusCard(const MembershipStatusCardModel& model,
                                                                 TapAction refresh, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("membershipStatusCard"));
  // Has no parent yet; it is handed to the GlassCard once its layout is filled.
  auto* content = new QWidget;
  pill_ = new StatusPill(QString(), model.look.colour, model.look.icon, content);
  pill_->setObjectName(QStringLiteral("membershipStatus.pill"));
  refresh_ = new IconButton(AppIcons::refresh, QString(), content, 20, AppThemeTokens::mutedText());
  setAutomationKey(*refresh_, u"membershipStatus.refresh");
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  title_->setObjectName(QStringLiteral("membershipStatus.title"));
  title_->setMaxLines(1);
  subtitle_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, content);
  subtitle_->setObjectName(QStringLiteral("membershipStatus.subtitle"));
  subtitle_->setMaxLines(2);
  subtitle_->setLineHeight(1.4);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(pill_, 0, Qt::AlignVCenter);
  top->addStretch(1);
  top->addWidget(refresh_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addLayout(top);
  column->addWidget(title_);
  column->addWidget(subtitle_);
  card_ = new GlassCard(content, QMargins(16, 12, 12, 14), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
  // Must come after all the widgets exist, because setModel writes to the pill, the button, both
  // labels and the card through pointers that have no initial value.
  setModel(model);
  setRefresh(std::move(refresh));
}

void MembershipEntitlementStatusCard::setModel(const MembershipStatusCardModel& model) {
  // Kept so that model() returns what the card was last given; the widgets are not read back.
  model_ = model;
  pill_->setLabel(model.pill);
  pill_->setColour(model.look.colour);
  pill_->setIcon(model.look.icon);
  refresh_->setToolTip(model.refreshTooltip);
  title_->setText(model.title);
  subtitle_->setText(model.subtitle);
  card_->setBorderColour(AppThemeTokens::withOpacity(model.look.colour, 55));
}

// Replaces the button's action and leaves the model alone, so the two can be updated
// independently.
void MembershipEntitlementStatusCard::setRefresh(TapAction refresh) { refresh_->setAction(std::move(refresh)); }

}  // namespace brisvale
