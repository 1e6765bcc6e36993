// The client read over the real accessibility bus: each case starts a desktop of its own
// (PrivateDesktopSession: Xvfb, a private session bus, at-spi2-core's bus launcher) and runs
// one case of end_to_end_accessibility_bus_client in it, where the client connects and a
// reader reads its tree over the bus. A part of the desktop that is missing fails the case.

#include <QProcess>

#include <gtest/gtest.h>

#include <string>

#include <signal.h>
#include <sys/prctl.h>

#include "platform/testing/wait_until.h"
#include "private_desktop_session.h"

namespace brisvale::testing {
namespace {

using namespace std::chrono_literals;

class AccessibilityBusEndToEndTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AccessibilityBusEndToEndTest, TheConnectedHomeIsReadOverTheBus) {
  PrivateDesktopSession desktop;
  ASSERT_TRUE(desktop.start());

  QProcess client;
  client.setProcessEnvironment(desktop.environment());
  client.setProcessChannelMode(QProcess::MergedChannels);
  client.setStandardInputFile(QProcess::nullDevice());
  client.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  client.start(QStringLiteral(ACCESSIBILITY_BUS_CLIENT_PATH),
               {QStringLiteral("--gtest_filter=Languages/ConnectedHomeOnTheBus.*/") + QLatin1String(GetParam())});
  ASSERT_TRUE(client.waitForStarted(10000)) << client.errorString().toStdString();
  const bool finished = platform::testing::waitUntil([&] { return client.state() == QProcess::NotRunning; }, 180s);
  if (!finished) {
    client.kill();
    client.waitForFinished(5000);
  }
  const std::string output = QString::fromLocal8Bit(client.readAll()).toStdString();
  ASSERT_TRUE(finished) << "the client's case did not end in time:\n" << output;
  const bool passed = client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0 &&
                      output.find("[  PASSED  ] 1 test.") != std::string::npos;
  EXPECT_TRUE(passed) << "the client's case failed (exit status " << client.exitStatus() << ", code "
                      << client.exitCode() << "):\n"
                      << output;
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityBusEndToEndTest, ::testing::Values("zh", "en"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace brisvale::testing
