#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Prints "painted" once, on the event-loop turn after `widget` first painted (its frame is
// then flushed), for the benchmark that launched the program. With `endThere` the process ends
// right after it, without tearing down (a profile of the start-up stops at the first frame).
class FirstPaintReport final : public QObject {
 public:
  explicit FirstPaintReport(QWidget& widget, bool endThere = false) : QObject(&widget), endThere_(endThere) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      QTimer::singleShot(0, this, [this] {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
        if (endThere_) {
          std::_Exit(0);
        }
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool endThere_;
  bool reported_ = false;
};
