#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/test_ca.h"

namespace devstack {

using platform::testing::HttpsTestServer;
using platform::testing::RecordedRequest;
using platform::testing::TestResponse;

// What every area of the simulated backend shares: the bearer credentials it accepts.
class BackendState final {
 public:
  // With no credential registered, any non-blank bearer credential is accepted; once one is
  // registered, only registered ones are.
  void acceptToken(const QString& token);
  void revokeToken(const QString& token);
  void revokeAllTokens();

  // The trimmed bearer credential of "Authorization: Bearer <token>", absent without one.
  static std::optional<QString> bearerToken(const RecordedRequest& request);
  bool isAccepted(const QString& token) const;

 private:
  QSet<QString> tokens_;
};

// Registers the routes of one area. Each route has an endpoint name by which tests script
// its failures ("nodes_v2", "profile", ...).
class BackendRoutes {
 public:
  using Handler = std::function<TestResponse(const RecordedRequest&)>;
  virtual ~BackendRoutes() = default;

  // A target with "?" matches that path and query exactly and wins over one without, which
  // matches its path with any query.
  virtual void add(const QByteArray& method, const QByteArray& target, const QString& endpoint, Handler handler) = 0;
};

// One area of the backend (the VPN endpoints; later the account endpoints): its in-memory
// data and its routes.
class BackendArea {
 public:
  virtual ~BackendArea() = default;
  virtual void install(BackendRoutes& routes, BackendState& state) = 0;
};

class VpnArea;

// The backend the client talks to, on 127.0.0.1 over HTTPS (a test CA's certificate), serving
// in-memory data: "/health", the VPN area ("/api/nodes" in both forms, "/api/profile") and
// whatever areas are added. Used in-process by tests and by the backend-sim executable.
//
// Failures are scripted per endpoint: failNext serves given answers to the next requests of
// the endpoint, setFault to every request until clearFaults. Runs on the thread that makes it.
class BackendSimulator final : public QObject, private BackendRoutes {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BackendSimulator)

 public:
  struct Options {
    HttpsTestServer::Mode mode = HttpsTestServer::Mode::https;
    std::shared_ptr<const platform::testing::TestCa> ca{};  // default: the shared test CA
  };

  static constexpr const char* kHealth = "health";

  BackendSimulator();
  explicit BackendSimulator(Options options, QObject* parent = nullptr);
  ~BackendSimulator() override;

  HttpsTestServer& server() { return *server_; }
  QString origin() const { return server_->origin(); }
  quint16 port() const { return server_->port(); }
  // A client configuration that trusts the simulator's CA.
  QSslConfiguration clientConfiguration() const { return server_->clientConfiguration(); }

  BackendState& state() { return state_; }
  VpnArea& vpn() { return *vpn_; }
  // Adds an area and installs its routes; the simulator keeps it.
  template <typename Area>
  Area& addArea(std::unique_ptr<Area> area) {
    Area& added = *area;
    installArea(std::move(area));
    return added;
  }

  // The next `times` requests of the endpoint get `response` instead of their answer.
  void failNext(const QString& endpoint, TestResponse response, int times = 1);
  // Every request of the endpoint gets `response` until clearFaults.
  void setFault(const QString& endpoint, TestResponse response);
  void clearFaults();
  // The next request of the endpoint waits, unanswered, until the test releases the gate:
  // release() sends the answer the endpoint gave it on arrival (scripted faults included),
  // release(response) another one. Holds queue up, one request each.
  std::shared_ptr<platform::testing::HeldAnswer> holdNext(const QString& endpoint);
  // The whole backend down (HttpsTestServer::setOffline): every request fails as on a host
  // that is gone, until setDown(false).
  void setDown(bool down) { server_->setOffline(down); }
  bool isDown() const { return server_->isOffline(); }

  // Requests served by an endpoint so far (scripted failures included).
  int hits(const QString& endpoint) const;
  // The requests the server read, in order, with their headers as received.
  const QList<RecordedRequest>& requests() const { return server_->requests(); }

 private:
  void installArea(std::unique_ptr<BackendArea> area);
  void add(const QByteArray& method, const QByteArray& target, const QString& endpoint, Handler handler) override;
  std::optional<TestResponse> takeFault(const QString& endpoint);

  struct Scripted {
    TestResponse response;
    int remaining = 0;  // 0: until cleared
  };

  std::unique_ptr<HttpsTestServer> server_;
  BackendState state_;
  std::vector<std::unique_ptr<BackendArea>> areas_;
  VpnArea* vpn_ = nullptr;
  QHash<QString, QList<Scripted>> faults_;
  QHash<QString, QList<std::shared_ptr<platform::testing::HeldAnswer>>> holds_;
  QHash<QString, int> hits_;
};

}  // namespace devstack
