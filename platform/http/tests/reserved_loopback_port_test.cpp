/*
 * Checks a loopback port that is held for a test: connecting to it is refused, yet a server given
 * its number can listen on it. Both tests use connectTo, which makes one real TCP connection
 * attempt and reports how it ended.
 */
#include "platform/http/testing/reserved_loopback_port.h"
#include "platform/testing/wait_until.h"

#include <gtest/gtest.h>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

namespace platform::testing {
namespace {

using namespace std::chrono_literals;

// The value none means that no signal has come yet, and it is what connectTo waits to see change.
enum class Outcome { none, connected, refused, otherError };

// How a connection to 127.0.0.1:port ended.
Outcome connectTo(quint16 port) {
  QTcpSocket socket;
  Outcome outcome = Outcome::none;
  QObject::connect(&socket, &QAbstractSocket::connected, [&] { outcome = Outcome::connected; });
  QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
    outcome = e == QAbstractSocket::ConnectionRefusedError ? Outcome::refused : Outcome::otherError;
  });
  socket.connectToHost(QHostAddress::LocalHost, port);
  // After 10 s this records a failure and returns none, which equals neither outcome the tests
  // expect.
  EXPECT_TRUE(waitUntil([&] { return outcome != Outcome::none; }, 10s)) << "no outcome connecting to " << port;
  return outcome;
}

TEST(ReservedLoopbackPortTest, ConnectingIsRefusedWhileItIsHeld) {
  const ReservedLoopbackPort reserved;
  ASSERT_NE(reserved.port(), 0);
  EXPECT_EQ(reserved.origin(), QStringLiteral("https://127.0.0.1:%1").arg(reserved.port()));
  EXPECT_EQ(connectTo(reserved.port()), Outcome::refused);
}

TEST(ReservedLoopbackPortTest, AServerToldThePortListensOnItWhileItIsHeld) {
  const ReservedLoopbackPort reserved;
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, reserved.port())) << server.errorString().toStdString();
  EXPECT_EQ(connectTo(reserved.port()), Outcome::connected);
  // The client can be connected before the server's event loop has noticed it, so the pending
  // connection is waited for.
  ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, 10s));
}

}  // namespace
}  // namespace platform::testing
