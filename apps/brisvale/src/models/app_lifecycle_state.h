#pragma once

#include <Qt>

#include "platform/core/enum_names.h"

namespace brisvale {

// The application's lifecycle states, as the lifecycle refresh sees them.
BRISVALE_NAMED_ENUM(AppLifecycleState, detached, resumed, inactive, hidden, paused);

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

}  // namespace brisvale
