// What a preference change costs the GUI thread, against what the whole durable write costs
// (which the worker thread carries). A large cached value must not stall the window.
#include "platform/async/wait_for.h"
#include "platform/storage/json_file_preference_store.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "models/node_catalog_v2.h"
#include "platform/core/json.h"
#include "platform/core/json_writer.h"
#include "platform/core/utc_time.h"
#include "providers/nodes_load_writer.h"
#include "services/nodes_load_result.h"
#include "tools/devstack/backend/vpn_area.h"

namespace {

using platform::JsonFilePreferenceStore;

std::unique_ptr<JsonFilePreferenceStore> openStore(const QTemporaryDir& dir) {
  return platform::waitForTask(JsonFilePreferenceStore::open(dir.filePath(QStringLiteral("preferences.json"))));
}

// The GUI thread's share of one change: the setter and the turn that hands the values to the
// worker. The write itself is awaited outside the timing, so these cases run a fixed number of
// changes: left to itself the library would add changes until the timed share alone reaches
// its minimum time, each with a whole durable write behind it (minutes for a small change).
constexpr benchmark::IterationCount kGuiShareChanges = 100;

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
BENCHMARK(BM_SetLargeValue_GuiThread)
    ->Arg(64 << 10)
    ->Arg(512 << 10)
    ->Arg(2 << 20)
    ->Iterations(kGuiShareChanges)
    ->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_SetSmallValueBesideLargeCache)->Iterations(kGuiShareChanges)->Unit(benchmark::kMicrosecond);

// The stored text of a list of `lines` lines (1,000 lines: about 3.4 MB, Chinese names, dense
// with quotes).
QString lineCacheText(int lines = 1000) {
  const platform::Json answer = devstack::generatedLinesAnswer(lines, 3);
  brisvale::NodesLoadResult result;
  result.usedV2 = true;
  result.v2 = brisvale::NodeLinesResponse::fromJson(answer);
  result.catalog = brisvale::NodeCatalogV2::fromResponse(*result.v2);
  for (const brisvale::NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  return QString::fromStdString(
      brisvale::writeNodesLoadEnvelopeText(result, *platform::parseIso(u"2026-06-26T08:00:00.000Z")));
}

// The writer's escape of the stored text of state.range(0) lines for the file (once per new
// value).
void BM_EscapeLineCache(benchmark::State& state) {
  const std::string text = lineCacheText(int(state.range(0))).toStdString();
  for (auto _ : state) {
    std::string out;
    platform::appendJsonString(out, std::string_view(text));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EscapeLineCache)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The cached line list written anew, from the setter until the file is on disk.
void BM_SetLineCache_UntilDurable(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = openStore(dir);
  const QString text = lineCacheText();
  for (auto _ : state) {
    platform::waitForTask(store->setString(QStringLiteral("cache.nodes.v1"), text));
  }
  state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_SetLineCache_UntilDurable)->Unit(benchmark::kMillisecond);

// The file read at a start while it holds a 1,000-line cache, until the values are in.
void BM_OpenBesideLineCache(benchmark::State& state) {
  QTemporaryDir dir;
  platform::waitForTask(openStore(dir)->setString(QStringLiteral("cache.nodes.v1"), lineCacheText()));
  for (auto _ : state) {
    auto store = openStore(dir);
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_OpenBesideLineCache)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// One small preference changed while the file holds a 1,000-line cache: from the setter until
// the file is on disk (the writer's whole time, its fsync included).
void BM_OneKeyBesideLineCache_UntilDurable(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = openStore(dir);
  platform::waitForTask(store->setString(QStringLiteral("cache.nodes.v1"), lineCacheText()));
  qint64 i = 0;
  for (auto _ : state) {
    platform::waitForTask(store->setInt(QStringLiteral("counter"), ++i));
  }
}
BENCHMARK(BM_OneKeyBesideLineCache_UntilDurable)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
