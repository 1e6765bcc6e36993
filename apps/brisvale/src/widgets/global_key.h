#pragma once

#include <QPointer>

namespace brisvale {

// A process-wide handle on one widget-side object (the root navigator, the root overlay host),
// so code that holds no widget can still reach it. Empty until something binds it; forgets the
// object when it is destroyed.
template <typename T>
class GlobalKey final {
 public:
  GlobalKey() = default;
  GlobalKey(const GlobalKey&) = delete;
  GlobalKey& operator=(const GlobalKey&) = delete;

  T* current() const { return current_.data(); }
  void bind(T* target) { current_ = target; }

 private:
  QPointer<T> current_;
};

}  // namespace brisvale
