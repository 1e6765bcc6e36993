// What a preference change costs the GUI thread, against what the whole durable write costs
// (which the worker thread carries). A large cached value must not stall the window.
#include "platform/async/wait_for.h"
#include "platform/storage/json_file_preference_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using platform::JsonFilePreferenceStore;

std::unique_ptr<JsonFilePreferenceStore> openStore(const QTemporaryDir& dir) {
  return platform::waitForTask(JsonFilePreferenceStore::open(dir.filePath(QStringLiteral("preferences.json"))));
}

// The GUI thread's share of one change: the setter and the turn that hands the values to the
// worker. The write itself is awaited outside the timing.
template <typename MakeWrite>
void timeGuiShare(benchmark::State& state, MakeWrite makeWrite) {
  for (auto _ : state) {
    auto write = makeWrite();
    QCoreApplication::processEvents();
    state.PauseTiming();
    platform::waitForTask(write);
    state.ResumeTiming();
  }
}

void BM_SetLargeValue_GuiThread(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = openStore(dir);
  const QString value(static_cast<qsizetype>(state.range(0)), QLatin1Char('n'));
  timeGuiShare(state, [&] { return store->setString(QStringLiteral("cache.nodes.v1"), value); });
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetLargeValue_GuiThread)->Arg(64 << 10)->Arg(512 << 10)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

// A change from the setter until it is durable in the file.
void BM_SetLargeValue_UntilDurable(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = openStore(dir);
  const QString value(static_cast<qsizetype>(state.range(0)), QLatin1Char('n'));
  for (auto _ : state) {
    platform::waitForTask(store->setString(QStringLiteral("cache.nodes.v1"), value));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetLargeValue_UntilDurable)->Arg(64 << 10)->Arg(512 << 10)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

// A small change while a large value is stored: every write carries the whole file.
void BM_SetSmallValueBesideLargeCache(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = openStore(dir);
  platform::waitForTask(store->setString(QStringLiteral("cache.nodes.v1"), QString(2 << 20, QLatin1Char('n'))));
  qint64 i = 0;
  timeGuiShare(state, [&] { return store->setInt(QStringLiteral("counter"), ++i); });
}
BENCHMARK(BM_SetSmallValueBesideLargeCache)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
