#pragma once

#include "pages/account/account_hub_view.h"
#include "platform/state/provider.h"

namespace brisvale {

// What the account hub follows, in one value: the user, the membership, the dedicated lines,
// the sign-in state, the language choice and, only while signed in, the invitation summary
// (signed out it is not watched and stays loading). Tests and screenshots override it.
extern const platform::Provider<AccountHubInputs> accountHubSourcesProvider;

}  // namespace brisvale
