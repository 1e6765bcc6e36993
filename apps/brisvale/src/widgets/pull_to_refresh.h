#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

#include "platform/async/lifetime.h"

class QWidget;

namespace brisvale {

class ProgressIndicator;
class ScrollBody;

// Pull-to-refresh on a page's scroll body, the desktop way: turning the wheel (or swiping on
// a touchpad) upwards while the body is already at its top, by at least kThreshold (two
// notches), runs `refresh` once; a small progress indicator at the top of the column turns
// until that refresh ends. Pulls during a refresh are ignored. Lives as a child of the body.
class PullToRefresh final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kThreshold = 240;  // wheel units (eighths of a degree)

  PullToRefresh(ScrollBody& body, std::function<QCoro::Task<void>()> refresh);
  Q_DISABLE_COPY_MOVE(PullToRefresh)

  // What a pull does, from code (tests, keyboard shortcuts).
  void trigger();
  bool isRefreshing() const { return refreshing_; }
  ProgressIndicator& indicator() const { return *indicator_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> run();

  ScrollBody& body_;
  std::function<QCoro::Task<void>()> refresh_;
  ProgressIndicator* indicator_;
  int pulled_ = 0;
  bool refreshing_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
