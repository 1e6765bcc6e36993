#include "widgets/busy_action_slot.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "widgets/indeterminate_progress_bar.h"
#include "widgets/primary_action_button.h"

namespace brisvale {

BusyActionSlot::BusyActionSlot(PrimaryActionButton* button, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), button_(button) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(PrimaryActionButton::kPillHeight + 2 * PrimaryActionButton::kGlow);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(button_);
  barHolder_ = new QWidget(this);
  barHolder_->setObjectName(QStringLiteral("busyActionSlot.progress"));
  auto* column = new QVBoxLayout(barHolder_);
  column->setContentsMargins(0, 0, 0, 0);
  bar_ = new IndeterminateProgressBar(barHolder_);
  column->addStretch(1);
  column->addWidget(bar_);
  column->addStretch(1);
  stack_->addWidget(barHolder_);
  stack_->setCurrentWidget(button_);
}

void BusyActionSlot::setBusy(bool busy) {
  if (busy == busy_) {
    return;
  }
  busy_ = busy;
  stack_->setCurrentWidget(busy ? barHolder_ : static_cast<QWidget*>(button_));
}

}  // namespace brisvale
