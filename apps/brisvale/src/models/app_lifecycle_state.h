#pragma once

#include <Qt>

namespace brisvale {

// The application's lifecycle states, as the lifecycle refresh sees them.
enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

// Qt's application states: active is resumed, inactive inactive, hidden hidden, suspended paused.
constexpr AppLifecycleState appLifecycleStateFrom(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return AppLifecycleState::inactive;
}

constexpr const char* appLifecycleStateName(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::detached:
      return "detached";
    case AppLifecycleState::resumed:
      return "resumed";
    case AppLifecycleState::inactive:
      return "inactive";
    case AppLifecycleState::hidden:
      return "hidden";
    case AppLifecycleState::paused:
      return "paused";
  }
  return "inactive";
}

}  // namespace brisvale
