#pragma once

// The bounded waits of the screen tests, on the one wait every test shares
// (platform::testing::waitUntil): a wait that runs out says what it waited for and what the
// screen showed.

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

class QWidget;

namespace brisvale::testing {

// The top page (`top`, none: "none") and the automation keys of the shown widgets under
// `window`, each once, the first 40 of them.
QString describeScreen(const QWidget& window, const QWidget* top);

// Runs the event loop until `condition` holds or `timeout` of real time has passed, with
// `eachTurn` (when given) before each check; the failure names `what` and, when `describe`
// is given, what it returns then.
::testing::AssertionResult waitFor(const std::function<bool()>& condition, const QString& what,
                                   std::chrono::milliseconds timeout, const std::function<QString()>& describe = {},
                                   const std::function<void()>& eachTurn = {});

// Until the window of `widget` is exposed (shown on the screen), or active besides, by the
// same wait.
::testing::AssertionResult waitForWindowExposed(const QWidget& widget,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
::testing::AssertionResult waitForWindowActive(const QWidget& widget,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace brisvale::testing
