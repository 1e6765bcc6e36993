#pragma once

#include <qcoro/qcorotask.h>

namespace brisvale {

// What the root makes once, on its first dependency change, to handle the window's close
// button; its installation runs without being awaited.
class RootCloseCoordinator {
 public:
  virtual ~RootCloseCoordinator() = default;
  virtual QCoro::Task<void> installIfNeeded() = 0;
};

}  // namespace brisvale
