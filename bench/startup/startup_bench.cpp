// Launches the bare window program and the client one after the other, several times, and
// reports the median time from process start to the first painted frame and the resident
// memory right after it, with the client's ratios to the bare program. Both run offscreen
// with the same window size; the client in a throwaway home, data and pipe folder.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Launch {
  double millis = 0;
  double rssMiB = 0;
};

double residentMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return 0;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
  }
  return 0;
}

// One start: until the program prints "painted", or nothing after 20 s.
std::optional<Launch> launch(const QString& program, const QTemporaryDir& home, int run) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
  const QString pipes = home.filePath(QStringLiteral("pipes-%1").arg(run));
  QDir().mkpath(pipes);
  QDir().mkpath(home.filePath(QStringLiteral("runtime")));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert(QStringLiteral("BRISVALE_PIPE_DIR"), pipes);

  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  process.start(program, {});
  QByteArray out;
  while (!out.contains("painted\n")) {
    if (!process.waitForReadyRead(20000)) {
      process.kill();
      process.waitForFinished();
      return std::nullopt;
    }
    out += process.readAllStandardOutput();
  }
  Launch result;
  result.millis = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  result.rssMiB = residentMiB(process.processId());
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished();
  }
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  QTemporaryDir home;
  std::vector<double> bareMs, clientMs, bareRss, clientRss;
  for (auto _ : state) {
    // One warm-up start of each (fills the page cache, makes the client's preferences).
    launch(QStringLiteral(STARTUP_BARE_WINDOW), home, -1);
    launch(QStringLiteral(STARTUP_CLIENT), home, -2);
    for (int run = 0; run < runs; ++run) {
      const auto bare = launch(QStringLiteral(STARTUP_BARE_WINDOW), home, run * 2);
      const auto client = launch(QStringLiteral(STARTUP_CLIENT), home, run * 2 + 1);
      if (!bare || !client) {
        state.SkipWithError("a program did not report its first frame");
        return;
      }
      bareMs.push_back(bare->millis);
      clientMs.push_back(client->millis);
      bareRss.push_back(bare->rssMiB);
      clientRss.push_back(client->rssMiB);
    }
    state.SetIterationTime(median(clientMs) / 1000.0);
  }
  const double bareTime = median(bareMs);
  const double clientTime = median(clientMs);
  const double bareMemory = median(bareRss);
  const double clientMemory = median(clientRss);
  state.counters["bare_ms"] = bareTime;
  state.counters["client_ms"] = clientTime;
  state.counters["time_ratio"] = clientTime / bareTime;
  state.counters["bare_rss_MiB"] = bareMemory;
  state.counters["client_rss_MiB"] = clientMemory;
  state.counters["rss_ratio"] = clientMemory / bareMemory;
  // Goals: at most 2 times the bare program's time and 1.6 times its memory.
  state.counters["goals_met"] = (clientTime <= 2.0 * bareTime && clientMemory <= 1.6 * bareMemory) ? 1 : 0;
}

BENCHMARK(BM_StartupToFirstFrame)->Arg(15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
