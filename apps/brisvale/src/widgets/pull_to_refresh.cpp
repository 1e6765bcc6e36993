/*
 * Watches the wheel events of the scroll body's viewport and adds up upward turns made at the top.
 * Once the sum reaches the threshold, trigger starts the run coroutine, which shows the indicator,
 * awaits the refresh and hides the indicator again. The refreshing flag spans that whole run and
 * makes trigger do nothing meanwhile.
 */
#include "widgets/pull_to_refresh.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/async/spawn.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"

namespace brisvale {

namespace {

constexpr int kIndicatorSize = 24;

}  // namespace

PullToRefresh::PullToRefresh(ScrollBody& body, std::function<QCoro::Task<void>()> refresh)
    : QObject(&body),
      body_(body),
      refresh_(std::move(refresh)),
      indicator_(new ProgressIndicator(nullptr, kIndicatorSize)) {
  indicator_->setObjectName(QStringLiteral("pullToRefresh.indicator"));
  indicator_->hide();
  body.contentLayout().insertWidget(0, indicator_, 0, Qt::AlignHCenter);
  body.viewport()->installEventFilter(this);
}

void PullToRefresh::trigger() {
  if (refreshing_) return;
  platform::spawn(run(), QStringLiteral("refresh on pull"));
}

QCoro::Task<void> PullToRefresh::run() {
  // Taken before the first suspension: this object may be destroyed during the await, and then no
  // member may be touched afterwards.
  const platform::LifetimeToken alive = lifetime_.token();
  refreshing_ = true;
  indicator_->show();
  QCoro::Task<void> work = refresh_();
  co_await work;
  if (!alive) co_return;
  refreshing_ = false;
  indicator_->hide();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    const bool atTop = body_.verticalScrollBar()->value() == body_.verticalScrollBar()->minimum();
    if (delta > 0 && atTop) {
      pulled_ += delta;
      if (pulled_ >= kThreshold) {
        pulled_ = 0;
        trigger();
      }
    } else {
      // A turn downwards, or one away from the top, starts the count afresh. At the top, 120 and
      // 120 reach 240 and refresh; 120, -120, 120 do not.
      pulled_ = 0;
    }
  }
  // The event is not consumed, so the body still scrolls.
  return QObject::eventFilter(watched, event);
}

}  // namespace brisvale
