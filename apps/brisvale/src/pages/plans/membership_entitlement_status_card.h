#pragma once

#include <QWidget>

#include "pages/plans/membership_entitlement_labels.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class GlassCard;
class IconButton;
class StatusPill;

// The plans screen's status card: a pill in the card's colour with its icon and, at the right,
// a small refresh button ("membershipStatus.refresh", tooltip from the model) that runs the
// refresh action; the title in bold on one line; the subtitle in muted small text, at most two
// lines. The border takes the colour at 55 %.
class MembershipEntitlementStatusCard final : public QWidget {
  Q_OBJECT

 public:
  MembershipEntitlementStatusCard(const MembershipStatusCardModel& model, TapAction refresh, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MembershipEntitlementStatusCard)

  void setModel(const MembershipStatusCardModel& model);
  void setRefresh(TapAction refresh);
  const MembershipStatusCardModel& model() const { return model_; }
  GlassCard& card() const { return *card_; }
  IconButton& refreshButton() const { return *refresh_; }

 private:
  MembershipStatusCardModel model_;
  GlassCard* card_;
  StatusPill* pill_;
  IconButton* refresh_;
  ElidedLabel* title_;
  ElidedLabel* subtitle_;
};

}  // namespace brisvale
