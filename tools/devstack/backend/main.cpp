// backend-sim: the simulated backend over HTTPS on 127.0.0.1 for the local run.
//   backend-sim --state <folder> [--port N]
// Writes its CA certificate to <folder>/ca.pem (the dev build trusts it) and listens on
// 127.0.0.1:N (default 8443, the dev build's API base URL).
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/http/testing/test_ca.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/commerce_area.h"
#include "tools/devstack/backend/dedicated_store_area.h"
#include "tools/devstack/backend/loopback_relay.h"
#include "tools/devstack/backend/support_area.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: backend-sim --state <folder> [--port N]\n");
  // Bad arguments exit with 2, while failures at run time exit with 1, so a calling script can
  // tell them apart.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString stateFolder;
  quint16 port = 8443;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    // A flag given last, without its value, fails the size check and ends in the usage branch.
    if (args[i] == u"--state" && i + 1 < args.size()) {
      stateFolder = args[++i];
    } else if (args[i] == u"--port" && i + 1 < args.size()) {
      bool ok = false;
      const uint value = args[++i].toUInt(&ok);
      // The range is checked before the narrowing cast: 65536 would otherwise become port 0, which
      // asks the system for any free port.
      if (!ok || value == 0 || value > 65535) return usage();
      port = static_cast<quint16>(value);
    } else {
      return usage();
    }
  }
  if (stateFolder.isEmpty()) return usage();
  if (!QDir().mkpath(stateFolder)) {
    std::fprintf(stderr, "backend-sim: cannot create %s\n", qPrintable(stateFolder));
    return 1;
  }

  try {
    const auto ca = platform::testing::TestCa::createIn(stateFolder);
    devstack::BackendSimulator simulator({devstack::HttpsTestServer::Mode::https, ca});
    auto& accounts = simulator.addArea(std::make_unique<devstack::AccountArea>());
    // The resolver holds a reference to the account area, so that area must be added first and
    // outlive the store's use of it. It turns a token into an email, which becomes the store's
    // account key.
    auto& store = simulator.addArea(std::make_unique<devstack::DedicatedStoreArea>(
        [&accounts](const QString& token) { return accounts.emailOfToken(token); }));
    // Seeded under an email because the resolver returns emails; under another key the signed-in
    // user would see an empty store.
    store.seedSampleAccount(QString::fromLatin1(devstack::AccountArea::kAliceEmail));
    simulator.addArea(std::make_unique<devstack::SupportArea>());
    simulator.addArea(std::make_unique<devstack::CommerceArea>());
    // Declared after the simulator, so it is destroyed first and its target port is known here.
    devstack::LoopbackRelay relay(simulator.port());
    if (!relay.listen(port)) {
      std::fprintf(stderr, "backend-sim: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(relay.errorString()));
      return 1;
    }
    // The request log is for tests; a long run keeps none of it.
    QTimer trimLog;
    QObject::connect(&trimLog, &QTimer::timeout, &simulator, [&simulator] { simulator.server().clearLog(); });
    trimLog.start(std::chrono::minutes(1));
    std::printf(
        "backend-sim: https://127.0.0.1:%u (/health, /api/nodes, /api/nodes?api_version=2, /api/profile, the account, "
        "dedicated store, support and update-check areas); "
        "CA %s\n",
        port, qPrintable(ca->caCertificateFile()));
    // Redirected output is usually block buffered, so without the flush a script waiting for this
    // line might not see it while the event loop runs.
    std::fflush(stdout);
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "backend-sim: %s\n", e.what());
    return 1;
  }
}
