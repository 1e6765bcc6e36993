/*
 * Pairs each TCP connection accepted on loopback with a second socket to the target port and
 * copies bytes both ways. The listener hands every accepted socket to a pair object, which buffers
 * early client bytes, closes one side after the other and then deletes itself. All of it is driven
 * by signals, so nothing moves without a running event loop.
 */
#include "tools/devstack/backend/loopback_relay.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace devstack {
namespace {

// One relayed connection; deletes itself when either side closes.
class RelayedConnection final : public QObject {
 public:
  RelayedConnection(QTcpSocket* client, quint16 targetPort, QObject* parent) : QObject(parent), client_(client) {
    // Takes the accepted socket over from the server, so deleting the pair deletes both sockets.
    client_->setParent(this);
    upstream_ = new QTcpSocket(this);
    connect(upstream_, &QTcpSocket::connected, this, [this] {
      upstream_->write(pending_);
      pending_.clear();
    });
    connect(client_, &QIODevice::readyRead, this, [this] {
      const QByteArray bytes = client_->readAll();
      if (upstream_->state() == QAbstractSocket::ConnectedState) {
        upstream_->write(bytes);
      } else {
        // The client may send before the upstream connect finishes; these bytes wait in arrival
        // order until the connected handler writes them.
        pending_ += bytes;
      }
    });
    connect(upstream_, &QIODevice::readyRead, this, [this] { client_->write(upstream_->readAll()); });
    connect(client_, &QAbstractSocket::disconnected, this, [this] { closeBoth(); });
    connect(upstream_, &QAbstractSocket::disconnected, this, [this] { closeBoth(); });
    connect(upstream_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { closeBoth(); });
    upstream_->connectToHost(QHostAddress::LocalHost, targetPort);
  }

 private:
  // Each side writes what it still holds, then closes; the pair goes once both are closed.
  void closeBoth() {
    for (QTcpSocket* socket : {client_, upstream_}) {
      if (socket->state() == QAbstractSocket::ConnectedState) socket->disconnectFromHost();
    }
    // Each disconnected signal comes back here, so the pass after the second close finds both
    // unconnected.
    if (client_->state() == QAbstractSocket::UnconnectedState &&
        upstream_->state() == QAbstractSocket::UnconnectedState) {
      // Deferred because this runs inside a signal of a socket the pair owns.
      deleteLater();
    }
  }

  QTcpSocket* client_;
  QTcpSocket* upstream_;
  QByteArray pending_;
};

}  // namespace

LoopbackRelay::LoopbackRelay(quint16 targetPort, QObject* parent) : QObject(parent), targetPort_(targetPort) {
  connect(&server_, &QTcpServer::newConnection, this, &LoopbackRelay::relayPending);
}

bool LoopbackRelay::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

void LoopbackRelay::relayPending() {
  // One newConnection signal may stand for several waiting clients, so the queue is drained until
  // it returns null.
  while (QTcpSocket* client = server_.nextPendingConnection()) {
    new RelayedConnection(client, targetPort_, this);
  }
}

}  // namespace devstack
