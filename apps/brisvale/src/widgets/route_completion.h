#pragma once

#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>

namespace brisvale {

namespace detail {
struct RouteCompletionState;
}

// The value a route (page, dialog, bottom sheet) was closed with, handed to whoever awaits
// it. An invalid QVariant means none: the route was closed without a value (the back action,
// a tap outside a sheet) or its owner went away.
//
// The first complete() wins. Waiters resume from a posted event, never inside complete(), so
// the code that closed the route finishes first (and may delete the route's widgets).
class RouteCompletion final {
 public:
  RouteCompletion();

  void complete(QVariant result = {});
  bool isComplete() const;

  // Completes with the route's value; may be awaited after the route has closed.
  QCoro::Task<QVariant> result() const;

 private:
  std::shared_ptr<detail::RouteCompletionState> state_;
};

}  // namespace brisvale
