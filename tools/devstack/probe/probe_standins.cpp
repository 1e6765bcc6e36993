/*
 * Answers the connectivity probe on the loopback address with fixed pages and made-up location
 * data. answerProbeRequest() chooses the answer from method and path alone, without a socket. The
 * server reads one request per connection, hands over the path without its query, writes the
 * answer and closes. An optional reachability check can have new connections reset instead; these
 * are counted apart from answered requests.
 */
#include "tools/devstack/probe/probe_standins.h"

#include <QTcpSocket>

#include "platform/core/json.h"

namespace devstack {

namespace {

constexpr qsizetype kMaxHeadBytes = 16 * 1024;

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    default:
      return "Not Found";
  }
}

ProbeStandinAnswer json(const platform::Json& value) { return {200, "application/json", platform::toJsonBytes(value)}; }

}  // namespace

ProbeStandinAnswer answerProbeRequest(const QByteArray& method, const QByteArray& path) {
  if (method != "GET") return {};
  if (path == "/") {
    return {200, "text/html; charset=utf-8", "<!doctype html><title>devstack</title><p>domestic site stand-in</p>\n"};
  }
  if (path == "/generate_204") return {204, {}, {}};
  if (path == "/echo/ip") return {200, "text/plain; charset=utf-8", QByteArray(kStandinExitAddress) + '\n'};
  // Gives what follows the prefix, percent-decoded, so "%3A" in an IPv6 address comes back as a
  // colon.
  const auto address = [&path](const QByteArray& prefix) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(prefix.size())));
  };
  // The prefix is 12 characters long, so a path with nothing after it falls through to the default
  // answer.
  if (path.startsWith("/echo/geoip/") && path.size() > 12) {
    platform::Json answer = platform::Json::object();
    answer["ip"] = address("/echo/geoip/").toStdString();
    answer["country"] = "Devstack";
    answer["region"] = "Loopback";
    answer["city"] = "Localhost";
    answer["asn"] = 64496;
    answer["isp"] = "Devstack Probe";
    return json(answer);
  }
  // The same invented place in a second layout, with a success flag and the network details nested
  // under "connection".
  if (path.startsWith("/geo2/") && path.size() > 6) {
    platform::Json answer = platform::Json::object();
    answer["success"] = true;
    answer["ip"] = address("/geo2/").toStdString();
    answer["country"] = "Devstack";
    answer["region"] = "Loopback";
    answer["city"] = "Localhost";
    answer["connection"] = {{"asn", 64496}, {"org", "Devstack Probe"}};
    return json(answer);
  }
  return {};
}

ProbeStandinServer::ProbeStandinServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &ProbeStandinServer::accept);
}

ProbeStandinServer::~ProbeStandinServer() { server_.close(); }

bool ProbeStandinServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

QString ProbeStandinServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void ProbeStandinServer::accept() {
  // One signal may stand for several waiting connections, so the queue is emptied each time.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (reachable_ && !reachable_()) {
      ++refused_;
      socket->abort();  // nothing gets through: the connection is reset
      socket->deleteLater();
      continue;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      // More data can arrive after the answer; the flag keeps it from being answered or counted
      // again.
      if (socket->property("answered").toBool()) return;
      // Peeking leaves the bytes in the buffer, so each call sees the head from its start, however
      // it was split.
      const QByteArray head = socket->peek(kMaxHeadBytes);
      const qsizetype end = head.indexOf("\r\n\r\n");
      ProbeStandinAnswer answer;
      if (end < 0) {
        // A head that fills the limit without a blank line gets 400 instead of waiting for ever.
        if (head.size() < kMaxHeadBytes) return;  // wait for the rest of the head
        answer.status = 400;
      } else {
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        if (requestLine.size() == 3) {
          QByteArray target = requestLine[1];
          // "/echo/ip?x=1" becomes "/echo/ip", since the paths are compared whole.
          if (const qsizetype query = target.indexOf('?'); query >= 0) target.truncate(query);
          answer = answerProbeRequest(requestLine[0], target);
        } else {
          answer.status = 400;
        }
      }
      ++requests_;
      socket->setProperty("answered", true);
      QByteArray response =
          "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
      if (!answer.contentType.isEmpty()) response += "Content-Type: " + answer.contentType + "\r\n";
      // HTTP does not allow a Content-Length on a 204 answer.
      if (answer.status != 204) response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
      response += "Connection: close\r\n\r\n" + answer.body;
      socket->write(response);
      // Closes only once the written bytes have gone out, unlike the abort() above.
      socket->disconnectFromHost();
    });
  }
}

}  // namespace devstack
