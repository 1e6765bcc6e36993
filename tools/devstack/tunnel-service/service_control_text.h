#pragma once

// The texts Windows' `sc` prints (English, CRLF line ends), for the service-control stand-in.

#include <string>
#include <string_view>

namespace devstack {

// Windows service states as `sc` numbers them.
enum class ScState { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };

// "SERVICE_NAME: ..." block of `sc query` / `sc start`. deletePending adds the DELETE_PENDING flag;
// a processId above 0 the PID line (`sc start` prints one, `sc query` never does).
std::string scStatusText(std::string_view serviceName, ScState state, bool deletePending = false, int processId = 0);

// "[SC] <api> FAILED <code>:" followed by the system's message for the code
// (5 access denied, 1056 already running, 1060 does not exist, others a generic line).
std::string scFailedText(std::string_view api, int code);

// The usage text for an unknown verb.
std::string scUsageText();

}  // namespace devstack
