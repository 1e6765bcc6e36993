// The longest stall of the GUI thread while the client's heavy work runs: a line list loaded
// from the backend simulator over HTTPS and published through the real providers, the
// diagnostic report built with a full ring log, and 10,000 ring-log lines appended with the
// ring file on, one per event-loop turn. A 1 ms timer on the GUI thread records the longest gap
// between its ticks. Every case runs twice in the same process: `handover:0` with the work
// where it was before it moved to worker threads (the baseline), `handover:1` as the client
// runs now.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bench/support/full_ring_report.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_persistence.h"
#include "diagnostics/diagnostic_redaction.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "platform/async/off_thread.h"
#include "platform/async/wait_for.h"
#include "platform/async/worker_queue.h"
#include "platform/core/json.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_secret_store.h"
#include "platform/testing/wait_until.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_provider.h"
#include "providers/selected_node_provider.h"
#include "reporting/diagnostic_log_service.h"
#include "services/api_providers.h"
#include "services/api_service.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "services/node_api.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/vpn_area.h"

namespace {

using namespace std::chrono_literals;

// The longest gap between the ticks of a 1 ms timer on the GUI thread while it runs.
class StallMeter final {
 public:
  StallMeter() {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(1);
    QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this] { tick(); });
  }
  void start() {
    gap_.start();
    ticker_.start();
  }
  void stop() {
    tick();
    ticker_.stop();
  }
  double longestGapMs() const { return double(longestNs_) / 1e6; }

 private:
  void tick() {
    longestNs_ = std::max(longestNs_, gap_.nsecsElapsed());
    gap_.restart();
  }
  QTimer ticker_;
  QElapsedTimer gap_;
  qint64 longestNs_ = 0;
};

// Runs the event loop until `done` holds or `limit` has passed, sleeping between events.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
  return platform::testing::waitUntil(done, limit);
}

// Lets what a step left behind end (hand-overs, releases, preference writes) while the meter
// still runs.
void settle() {
  waitFor([] { return platform::detail::handOversInFlight() == 0; });
  platform::testing::runEventsFor(30ms);
}

// The backend simulator on a thread of its own, so that its work (it dumps 14 MB of JSON for a
// 10,000-line answer) does not land on the GUI thread that is measured.
class SimulatorThread final {
 public:
  SimulatorThread() {
    thread_.start();
    context_.moveToThread(&thread_);
    run([this] { sim_ = std::make_unique<devstack::BackendSimulator>(); });
  }
  ~SimulatorThread() {
    run([this] { sim_.reset(); });
    thread_.quit();
    thread_.wait();
  }
  void run(const std::function<void()>& work) {
    QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
  }
  // The answer is dumped once and served as prepared bytes: the simulator's own work per
  // request stays out of the figures.
  void serveLines(int lines) {
    const QByteArray bytes = platform::toJsonBytes(devstack::generatedLinesAnswer(lines, 3));
    run([this, bytes] { sim_->vpn().setNodesV2Bytes(bytes); });
  }
  QString origin() const { return sim_->origin(); }
  QSslConfiguration clientConfiguration() const { return sim_->clientConfiguration(); }

 private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<devstack::BackendSimulator> sim_;
};

SimulatorThread& simulator() {
  static SimulatorThread* const sim = new SimulatorThread;  // lives until the process ends
  return *sim;
}

// The client's side of the line list: the preference file in a temporary folder, a credential,
// and the VPN API client against the simulator.
struct LineListClient {
  LineListClient() {
    platform::waitForTask(tokens.saveToken(QStringLiteral("bench-token")));
    auto service = std::make_shared<brisvale::ApiService>(
        brisvale::ApiService::buildHttpClient(simulator().origin(), simulator().clientConfiguration(),
                                              brisvale::ApiTimeouts().client),
        tokens);
    api = std::make_shared<brisvale::NodeApi>(service);
  }

  // A client start, in the client's order: the preference file opened anew (a restarted process
  // reads it during its start-up steps, which wait for it), then a new container with the
  // screens' subscriptions to the line providers.
  std::unique_ptr<platform::ProviderContainer> start() {
    openStore();
    return startProviders();
  }

  void openStore() {
    stop();
    preferences =
        std::make_unique<brisvale::FilePreferenceStoreSource>([this] { return dir.filePath("preferences.json"); });
    auto open = preferences->obtain();
    platform::waitForTask(open, 60s);
  }

  std::unique_ptr<platform::ProviderContainer> startProviders() {
    cache = std::make_unique<brisvale::LocalCacheStore>(*preferences);
    auto c = std::make_unique<platform::ProviderContainer>();
    c->overrideWithValue(brisvale::authTokenStoreProvider, &tokens);
    c->overrideWithValue(brisvale::localCacheStoreProvider, cache.get());
    c->overrideWithValue(brisvale::nodeApiProvider, api);
    subscriptions.push_back(c->listen(brisvale::nodeCatalogV2Provider, [](const auto&, const auto&) {}));
    subscriptions.push_back(c->listen(brisvale::nodesProvider, [](const auto&, const auto&) {}));
    subscriptions.push_back(c->listen(brisvale::selectedNodeProvider, [](const auto&, const auto&) {}));
    return c;
  }

  // The client's exit: the line list's cache and the preference file closed.
  void stop() {
    subscriptions.clear();
    cache.reset();
    preferences.reset();
  }

  // A first start follows: the list leaves the file.
  void removeCachedList() {
    cache.reset();
    preferences =
        std::make_unique<brisvale::FilePreferenceStoreSource>([this] { return dir.filePath("preferences.json"); });
    platform::waitForTask(
        brisvale::LocalCacheStore(*preferences).remove(QString::fromLatin1(brisvale::CacheKeys::nodes)));
    preferences.reset();
  }

  // Until the list from the backend is published (not the cached one).
  static bool freshListShown(platform::ProviderContainer& c) {
    const auto load = c.read(brisvale::nodesLoadProvider);
    return load.hasError() || (load.loadedValue() && !load.loadedValue()->isFromCache());
  }

  QTemporaryDir dir;
  // The credential's own store stays open across starts; the line list's cache is reopened.
  brisvale::FilePreferenceStoreSource tokenPreferences{[this] { return dir.filePath("tokens.json"); }};
  platform::MemorySecretStore secrets;
  brisvale::AuthTokenStore tokens{secrets, tokenPreferences};
  std::unique_ptr<brisvale::FilePreferenceStoreSource> preferences;
  std::unique_ptr<brisvale::LocalCacheStore> cache;
  std::shared_ptr<brisvale::NodeApi> api;
  std::vector<platform::ProviderSubscription> subscriptions;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What a measured run reports: the longest stall over all runs, the median own time.
struct Figures {
  double longestGapMs = 0;
  std::vector<double> ownMs;
  void add(double gapMs, double own) {
    longestGapMs = std::max(longestGapMs, gapMs);
    ownMs.push_back(own);
  }
  void report(benchmark::State& state) const {
    state.counters["gap_max_ms"] = longestGapMs;
    state.counters["own_ms"] = median(ownMs);
  }
};

// (a) state.range(0): lines; range(1): 1 with the hand-overs; range(2): 1 when a cached list is
// shown first (a restart: the preference file reopened, the cached list decoded and shown, then
// replaced by the fresh one). The file's open is timed apart (store_open_ms): the client's
// start-up waits for it before its providers start, and own_ms and cached_shown_ms count from
// there. A warm-up start (TLS session, heap) is not measured; figures are medians.
void BM_LineListLoad(benchmark::State& state) {
  const int lines = int(state.range(0));
  const bool handOver = state.range(1) != 0;
  const bool cached = state.range(2) != 0;
  std::optional<platform::ScopedInlineHandOver> baseline;
  if (!handOver) baseline.emplace();
  simulator().serveLines(lines);
  LineListClient client;
  {  // the warm-up, which also leaves the list in the cache for a restart
    auto first = client.start();
    waitFor([&] { return LineListClient::freshListShown(*first); });
    settle();
    client.subscriptions.clear();
  }
  client.stop();  // the warm-up's store closed outside the timing, as after each start below
  Figures figures;
  std::vector<double> cachedShownMs;
  std::vector<double> storeOpenMs;
  for (auto _ : state) {
    if (!cached) client.removeCachedList();
    StallMeter meter;
    meter.start();
    QElapsedTimer opening;
    opening.start();
    client.openStore();
    storeOpenMs.push_back(double(opening.nsecsElapsed()) / 1e6);
    QElapsedTimer own;
    own.start();
    double shownCachedMs = -1;
    auto container = client.startProviders();
    const platform::ProviderSubscription watch = container->listen(
        brisvale::nodesLoadProvider, [&](const auto&, const platform::AsyncValue<brisvale::NodesLoadState>& next) {
          if (shownCachedMs < 0 && next.loadedValue() && next.loadedValue()->isFromCache()) {
            shownCachedMs = double(own.nsecsElapsed()) / 1e6;
          }
        });
    if (!waitFor([&] { return LineListClient::freshListShown(*container); })) {
      state.SkipWithError("the line list did not load");
      break;
    }
    const double ownMs = double(own.nsecsElapsed()) / 1e6;
    if (container->read(brisvale::nodesLoadProvider).hasError()) {
      state.SkipWithError("the line list failed");
      break;
    }
    settle();
    meter.stop();
    state.SetIterationTime(ownMs / 1000.0);
    figures.add(meter.longestGapMs(), ownMs);
    if (cached) cachedShownMs.push_back(shownCachedMs);
    container.reset();  // the client's exit: not measured
    client.stop();
  }
  figures.report(state);
  if (cached) state.counters["cached_shown_ms"] = median(cachedShownMs);
  state.counters["store_open_ms"] = median(storeOpenMs);
}
BENCHMARK(BM_LineListLoad)
    ->ArgNames({"lines", "handover", "cached"})
    ->ArgsProduct({{1000, 5000, 10000}, {0, 1}, {0, 1}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// (b) The report with a full ring log: 2,800 lines near the character limit, dense with text the
// redaction rules rewrite. state.range(0): 1 with the hand-over. The baseline is the build as it
// was: the parts joined on the GUI thread, only the final redaction pass on a worker.
QCoro::Task<QString> buildReportAsBefore(brisvale::DiagnosticLogService& service) {
  const brisvale::DiagnosticReportParts parts =
      co_await service.collectParts(QStringLiteral("n"), QStringLiteral("n"), {});
  const QString joined = brisvale::DiagnosticLogService::joinParts(parts);
  auto redact = [joined] { return brisvale::applyDiagnosticRedactionRules(joined); };
  co_return co_await platform::runOffThread(std::move(redact));
}

void BM_BuildReport(benchmark::State& state) {
  const bool handOver = state.range(0) != 0;
  bench::FullRingReport report;
  brisvale::DiagnosticLogService& service = report.service();

  Figures figures;
  for (auto _ : state) {
    StallMeter meter;
    meter.start();
    QElapsedTimer own;
    own.start();
    const QString text = handOver
                             ? platform::waitForTask(service.buildText(QStringLiteral("n"), QStringLiteral("n"), {}))
                             : platform::waitForTask(buildReportAsBefore(service));
    const double ownMs = double(own.nsecsElapsed()) / 1e6;
    settle();
    meter.stop();
    benchmark::DoNotOptimize(text.size());
    state.SetIterationTime(ownMs / 1000.0);
    figures.add(meter.longestGapMs(), ownMs);
  }
  figures.report(state);
}
BENCHMARK(BM_BuildReport)
    ->ArgNames({"handover"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// (c) Ring-log lines appended at a full ring with the ring file on, one per event-loop turn.
// state.range(0): 0 short ASCII lines (the status-poll line), 1 the longest lines (2,040 CJK
// characters, about 6 KB of UTF-8 each); range(1): appends; range(2): 1 with the hand-over.
QString lineText(bool longLines, int i) {
  if (!longLines) {
    return QStringLiteral("ready status=running pipe_ms=%1 installer=true session=3f2a9c node=hk-%2")
        .arg(i % 997)
        .arg(i % 31);
  }
  return QString(2040 - 8, QChar(0x7EBF)) + QStringLiteral(" n=%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
}

void writeFullRingFile(const QString& path, bool longLines) {
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray bytes;
  for (int i = 0;; ++i) {
    const QByteArray line =
        "2026-06-26T08:00:00.123456Z [windows_parent_service] " + lineText(longLines, i).toUtf8() + '\n';
    if (bytes.size() + line.size() > brisvale::DiagnosticPersistence::kMaxRingFileBytes) break;
    bytes += line;
  }
  file.write(bytes);
}

void BM_AppendRingLines(benchmark::State& state) {
  const bool longLines = state.range(0) != 0;
  const int appends = int(state.range(1));
  const bool handOver = state.range(2) != 0;
  std::optional<platform::ScopedInlineHandOver> baseline;
  if (!handOver) baseline.emplace();
  Figures figures;
  double longestAppendMs = 0;
  qint64 rewrites = 0;
  double caughtUpMs = 0;
  int largestBacklog = 0;
  for (auto _ : state) {
    QTemporaryDir dir;
    QDir().mkpath(QDir(dir.path()).filePath("diagnostics"));
    writeFullRingFile(QDir(dir.path()).filePath("diagnostics/diag_ring.log"), longLines);
    brisvale::DiagnosticRingLog ring;
    brisvale::DiagnosticEvents events;
    brisvale::DiagnosticPersistence persistence(ring, events, [&dir] { return dir.path(); });
    platform::waitForTask(persistence.init());

    StallMeter meter;
    int written = 0;
    QTimer turn;  // an interval of 0: once per event-loop turn
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
      QElapsedTimer one;
      one.start();
      ring.line(QStringLiteral("windows_parent_service"), lineText(longLines, written));
      longestAppendMs = std::max(longestAppendMs, double(one.nsecsElapsed()) / 1e6);
      if (++written == appends) turn.stop();
    });
    meter.start();
    QElapsedTimer own;
    own.start();
    turn.start();
    waitFor([&] { return written == appends; }, 600s);
    const double ownMs = double(own.nsecsElapsed()) / 1e6;
    // Until the file holds what the last trim leaves: the running rewrite, if any, has ended.
    QElapsedTimer catchUp;
    catchUp.start();
    waitFor([&] { return !persistence.ringRewriteRunning(); }, 600s);
    caughtUpMs = double(catchUp.nsecsElapsed()) / 1e6;
    settle();
    meter.stop();
    persistence.finishRingRewrite();  // ended already: takes its outcome
    rewrites = persistence.ringRewrites();
    largestBacklog = persistence.largestRingBacklog();
    state.SetIterationTime(ownMs / 1000.0);
    figures.add(meter.longestGapMs(), ownMs);
  }
  figures.report(state);
  state.counters["append_max_ms"] = longestAppendMs;
  state.counters["rewrites"] = double(rewrites);
  state.counters["caught_up_ms"] = caughtUpMs;
  state.counters["backlog_max_lines"] = double(largestBacklog);
}
BENCHMARK(BM_AppendRingLines)
    ->ArgNames({"long", "appends", "handover"})
    ->Args({0, 10000, 0})
    ->Args({0, 10000, 1})
    ->Args({1, 1000, 0})
    ->Args({1, 1000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
