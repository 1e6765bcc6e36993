#pragma once

#include "platform/core/enum_names.h"

namespace brisvale {

// What a line is for, seen from where the client runs. Chooses how a new tunnel is verified
// and how the connected state is worded.
BRISVALE_NAMED_ENUM(RoutePurpose, outbound, unknownCn, returnCn, domesticCn, testing);

}  // namespace brisvale
