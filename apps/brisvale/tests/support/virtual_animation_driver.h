#pragma once

#include <QAnimationDriver>

#include <chrono>

namespace brisvale::testing {

// Drives every Qt animation of the GUI thread in virtual time while it lives (installed in the
// constructor, uninstalled in the destructor): nothing moves until advanceBy, which first runs
// posted events (Qt registers a started animation by one). The first step after an animation
// starts only sets its start time, so step by 0 once before measuring.
class VirtualAnimationDriver final : public QAnimationDriver {
  Q_OBJECT

 public:
  VirtualAnimationDriver();
  ~VirtualAnimationDriver() override;
  Q_DISABLE_COPY_MOVE(VirtualAnimationDriver)

  void advanceBy(std::chrono::milliseconds step);
  qint64 elapsed() const override { return elapsed_; }

 private:
  qint64 elapsed_ = 0;
};

}  // namespace brisvale::testing
