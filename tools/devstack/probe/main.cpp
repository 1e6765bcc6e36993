// probe-standins: the connectivity probe's public targets on 127.0.0.1 for the local run.
//   probe-standins [--port N]   (default 18480, the port of the dev build's probe settings)
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "tools/devstack/probe/probe_standins.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  quint16 port = 18480;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    bool ok = false;
    if (args[i] == u"--port" && i + 1 < args.size()) {
      const uint value = args[++i].toUInt(&ok);
      if (ok && value <= 65535) {
        port = static_cast<quint16>(value);
        continue;
      }
    }
    std::fprintf(stderr, "usage: probe-standins [--port N]\n");
    return 2;
  }
  devstack::ProbeStandinServer server;
  if (!server.listen(port)) {
    std::fprintf(stderr, "probe-standins: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(server.errorString()));
    return 1;
  }
  std::printf("probe-standins: %s (/, /generate_204, /echo/ip, /echo/geoip/<ip>, /geo2/<ip>)\n",
              qPrintable(server.origin()));
  std::fflush(stdout);
  return app.exec();
}
