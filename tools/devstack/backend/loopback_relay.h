#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace devstack {

// Forwards every TCP connection on 127.0.0.1:<listenPort> to 127.0.0.1:<targetPort>, bytes
// unchanged (TLS passes through). Gives the simulator's server, which binds an ephemeral port,
// the fixed port the dev build points at.
class LoopbackRelay final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LoopbackRelay)

 public:
  explicit LoopbackRelay(quint16 targetPort, QObject* parent = nullptr);

  bool listen(quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }

 private:
  void relayPending();

  QTcpServer server_;
  quint16 targetPort_;
};

}  // namespace devstack
