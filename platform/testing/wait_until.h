#pragma once

// The one bounded wait of the tests: runs the event loop until a condition holds or the time
// is up, sleeping in the event dispatcher between events (no core spins while it waits).

#include <chrono>
#include <functional>

namespace platform::testing {

// How often a waiting loop wakes at the latest: a repeating precise timer, so a condition that
// another thread or the clock makes true is seen, and the deadline ends the wait whatever the
// event loop does (a single coarse timer may fire before its deadline and leave nothing to wake
// the loop again).
inline constexpr std::chrono::milliseconds kWaitTick{10};

// Runs the event loop until `condition` holds (checked before the first batch of events and
// after every batch) or `timeout` of real time has passed; true when it held. Deferred deletes
// run on every turn, and `eachTurn`, when given, before each check (a virtual scheduler's
// zero-delay wake-ups, for instance).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               const std::function<void()>& eachTurn = {});

// Runs what is queued, then the event loop for `duration` of real time (late answers arrive,
// timers fire), without spinning.
void runEventsFor(std::chrono::milliseconds duration);

}  // namespace platform::testing
