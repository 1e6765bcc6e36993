#include "virtual_animation_driver.h"

#include <QCoreApplication>

namespace brisvale::testing {

VirtualAnimationDriver::VirtualAnimationDriver() { install(); }

VirtualAnimationDriver::~VirtualAnimationDriver() { uninstall(); }

void VirtualAnimationDriver::advanceBy(std::chrono::milliseconds step) {
  // Animations started since the last step register with Qt's timer by a posted call.
  QCoreApplication::sendPostedEvents();
  elapsed_ += step.count();
  advance();
}

}  // namespace brisvale::testing
