#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace devstack {

// One answer of the probe stand-ins.
struct ProbeStandinAnswer {
  int status = 404;
  QByteArray contentType;
  QByteArray body;
};

// The exit address the stand-in IP echo reports (a documentation address).
inline constexpr char kStandinExitAddress[] = "203.0.113.10";

// What the stand-ins answer, by path, on one origin:
//   /                     the domestic website (200, a small page)
//   /generate_204         the HTTP 204 check
//   /echo/ip              the IP echo: the exit address and a line feed
//   /echo/geoip/<address> the first geo-IP service (its JSON shape)
//   /geo2/<address>       the second geo-IP service (its JSON shape)
// Anything else, or a method other than GET, is 404.
ProbeStandinAnswer answerProbeRequest(const QByteArray& method, const QByteArray& path);

// Plain HTTP/1.1 on 127.0.0.1 for the probe's targets, one request per connection. For the
// local run (the dev build points the probe here) and tests.
class ProbeStandinServer final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProbeStandinServer)

 public:
  explicit ProbeStandinServer(QObject* parent = nullptr);
  ~ProbeStandinServer() override;

  // Listens on 127.0.0.1 (`port` 0: any free port). False, with errorString(), when it cannot.
  bool listen(quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }
  // "http://127.0.0.1:<port>"
  QString origin() const;
  int requestCount() const { return requests_; }
  // Asked at each new connection; while it answers false the connection is reset at once, as
  // when the traffic has no way to the targets (a tunnel that is down). Unset: always reachable.
  void setReachable(std::function<bool()> reachable) { reachable_ = std::move(reachable); }
  int refusedCount() const { return refused_; }

 private:
  void accept();

  QTcpServer server_;
  std::function<bool()> reachable_;
  int requests_ = 0;
  int refused_ = 0;
};

}  // namespace devstack
