#include "platform/http/testing/reserved_loopback_port.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace platform::testing {

// The address may be reused so that a server can still listen on the port; a bound socket that
// does not listen is never chosen by the system for a server or a connection of its own.
ReservedLoopbackPort::ReservedLoopbackPort() : socket_(std::make_unique<QTcpSocket>()) {
  if (!socket_->bind(QHostAddress::LocalHost, 0, QAbstractSocket::ReuseAddressHint)) {
    throw std::runtime_error("cannot bind a port on 127.0.0.1: " + socket_->errorString().toStdString());
  }
  port_ = socket_->localPort();
}

ReservedLoopbackPort::~ReservedLoopbackPort() = default;

QString ReservedLoopbackPort::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

}  // namespace platform::testing
