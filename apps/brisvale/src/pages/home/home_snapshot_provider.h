#pragma once

#include "pages/home/home_view_model.h"
#include "platform/state/provider.h"

namespace brisvale {

// What the home screen shows, in one value: the line list, the catalogue, the selection, the
// connection state, the sign-in state, the user and the membership (each watched), and the safe
// test mode of the last connect (read with them). Changes of several of them in one turn reach
// the screen as one. Tests and screenshots override it with fixed values.
extern const platform::Provider<HomeSnapshot> homeSnapshotProvider;

}  // namespace brisvale
