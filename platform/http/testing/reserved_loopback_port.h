#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QTcpSocket;

namespace platform::testing {

// A port on 127.0.0.1 held for as long as this lives, by a socket bound to it that does not
// listen. Meanwhile the system picks it for no other server or connection, connecting to it is
// refused, and a server told the port can still listen on it.
class ReservedLoopbackPort {
 public:
  ReservedLoopbackPort();
  ~ReservedLoopbackPort();
  ReservedLoopbackPort(const ReservedLoopbackPort&) = delete;
  ReservedLoopbackPort& operator=(const ReservedLoopbackPort&) = delete;

  quint16 port() const { return port_; }
  QString origin() const;  // "https://127.0.0.1:<port>"

 private:
  std::unique_ptr<QTcpSocket> socket_;
  quint16 port_ = 0;
};

}  // namespace platform::testing
