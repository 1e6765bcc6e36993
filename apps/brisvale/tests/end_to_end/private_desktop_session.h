#pragma once

// A desktop of the test's own for a client that talks to assistive technology: a virtual X
// display (Xvfb, on a free display number), a private session bus (dbus-daemon with no
// activatable services, so nothing of the machine's session starts on it) and at-spi2-core's
// bus launcher on it, which runs the accessibility bus and its registry. Everything started
// ends with the session, also when the test process dies (the parent-death signal).
//
//   PrivateDesktopSession desktop;
//   ASSERT_TRUE(desktop.start());
//   process.setProcessEnvironment(desktop.environment());  // DISPLAY, the session bus, xcb
//
// A part that is missing or does not come up fails start() with what to install.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace brisvale::testing {

class PrivateDesktopSession final {
 public:
  PrivateDesktopSession();
  // Stops the bus launcher, the session bus and the display, in that order.
  ~PrivateDesktopSession();
  PrivateDesktopSession(const PrivateDesktopSession&) = delete;
  PrivateDesktopSession& operator=(const PrivateDesktopSession&) = delete;

  // Starts the display, the session bus and the bus launcher, and waits until the launcher
  // hands out the accessibility bus.
  ::testing::AssertionResult start(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // The environment of a Qt program on this desktop: this process's, with the display, the
  // session bus and a private runtime folder of the session, the xcb platform and the toolkit's
  // accessibility bridge on whether or not a screen reader asked for it.
  QProcessEnvironment environment() const;

  QString display() const { return display_; }
  QString sessionBusAddress() const { return sessionBusAddress_; }
  QString accessibilityBusAddress() const { return accessibilityBusAddress_; }

 private:
  ::testing::AssertionResult startDisplay(const QString& program, std::chrono::milliseconds timeout);
  ::testing::AssertionResult startSessionBus(const QString& program, std::chrono::milliseconds timeout);
  ::testing::AssertionResult startBusLauncher(const QString& program, std::chrono::milliseconds timeout);
  QTemporaryDir folder_;
  QString display_;
  QString sessionBusAddress_;
  QString accessibilityBusAddress_;
  // Started in this order, stopped in the reverse.
  std::unique_ptr<QProcess> xvfb_;
  std::unique_ptr<QProcess> sessionBus_;
  std::unique_ptr<QProcess> busLauncher_;
};

}  // namespace brisvale::testing
