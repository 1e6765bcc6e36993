// The version-2 line list on its way to the picker: JSON parse, the models (lines and entry
// points) and the catalogue with its nodes, measured apart and together, for lists of 1,000 to
// 10,000 lines with 3 entry points each.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "models/node_catalog_v2.h"
#include "models/node_line_v2.h"
#include "platform/core/json.h"
#include "platform/core/simd_json.h"
#include "tools/devstack/backend/vpn_area.h"

namespace {

using brisvale::NodeCatalogV2;
using brisvale::NodeInfo;
using brisvale::NodeLinesResponse;
using brisvale::NodePickerItem;

constexpr int kEntryPoints = 3;

// The answer's bytes as the backend sends them (compact JSON).
QByteArray answerBytes(int lines) { return platform::toJsonBytes(devstack::generatedLinesAnswer(lines, kEntryPoints)); }

// The catalogue and its nodes in catalogue order, as the API client builds them.
QList<NodeInfo> catalogueNodes(const NodeCatalogV2& catalog) {
  QList<NodeInfo> nodes;
  nodes.reserve(catalog.items.size());
  for (const NodePickerItem& item : catalog.items) nodes.append(item.node);
  return nodes;
}

void setCounters(benchmark::State& state, const QByteArray& bytes) {
  state.counters["lines"] = static_cast<double>(state.range(0));
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

void BM_ParseJson(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::Json json = platform::parseJson(bytes);
    benchmark::DoNotOptimize(json);
  }
  setCounters(state, bytes);
}

// NodeLinesResponse::fromJson alone (its teardown is left out, as for the catalogue).
void BM_BuildModels(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  const platform::Json json = platform::parseJson(bytes);
  for (auto _ : state) {
    auto response = std::make_unique<NodeLinesResponse>(NodeLinesResponse::fromJson(json));
    benchmark::DoNotOptimize(response.get());
    state.PauseTiming();
    response.reset();
    state.ResumeTiming();
  }
  setCounters(state, bytes);
}

// NodeCatalogV2::fromResponse alone; tearing the catalogue down is measured by BM_DropCatalogue.
void BM_BuildCatalogue(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  const NodeLinesResponse response = NodeLinesResponse::fromJson(platform::parseJson(bytes));
  for (auto _ : state) {
    auto catalog = std::make_unique<NodeCatalogV2>(NodeCatalogV2::fromResponse(response));
    benchmark::DoNotOptimize(catalog.get());
    state.PauseTiming();
    catalog.reset();
    state.ResumeTiming();
  }
  setCounters(state, bytes);
}

// The load result's node list: the node of every catalogue entry, in catalogue order.
void BM_CatalogueNodes(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  const NodeCatalogV2 catalog = NodeCatalogV2::fromResponse(NodeLinesResponse::fromJson(platform::parseJson(bytes)));
  for (auto _ : state) {
    auto nodes = std::make_unique<QList<NodeInfo>>(catalogueNodes(catalog));
    benchmark::DoNotOptimize(nodes.get());
    state.PauseTiming();
    nodes.reset();
    state.ResumeTiming();
  }
  setCounters(state, bytes);
}

void BM_DropCatalogue(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  const NodeLinesResponse response = NodeLinesResponse::fromJson(platform::parseJson(bytes));
  for (auto _ : state) {
    state.PauseTiming();
    auto catalog = std::make_unique<NodeCatalogV2>(NodeCatalogV2::fromResponse(response));
    auto nodes = std::make_unique<QList<NodeInfo>>(catalogueNodes(*catalog));
    state.ResumeTiming();
    nodes.reset();
    catalog.reset();
  }
  setCounters(state, bytes);
}

// Everything the client did with the answer's bytes before they went to simdjson: the nlohmann
// parse, models, catalogue and node list (and dropping the previous ones). Still the fallback.
void BM_ParseAndBuildNlohmann(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const NodeLinesResponse response = NodeLinesResponse::fromJson(platform::parseJson(bytes));
    NodeCatalogV2 catalog = NodeCatalogV2::fromResponse(response);
    QList<NodeInfo> nodes = catalogueNodes(catalog);
    benchmark::DoNotOptimize(catalog);
    benchmark::DoNotOptimize(nodes);
  }
  setCounters(state, bytes);
}

// The simdjson parse alone.
void BM_ParseSimdjson(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto document = platform::SimdDocument::tryParse(std::string_view(bytes.constData(), bytes.size()));
    benchmark::DoNotOptimize(document);
  }
  setCounters(state, bytes);
}

// Everything the client does with the answer's bytes: read straight into the line models by
// simdjson, then catalogue and node list (and dropping the previous ones).
struct ClientModels {
  NodeLinesResponse response;
  NodeCatalogV2 catalog;
  QList<NodeInfo> nodes;
};

ClientModels buildModels(const QByteArray& bytes) {
  NodeLinesResponse response = NodeLinesResponse::fromText(std::string_view(bytes.constData(), bytes.size()));
  NodeCatalogV2 catalog = NodeCatalogV2::fromResponse(response);
  QList<NodeInfo> nodes = catalogueNodes(catalog);
  return ClientModels{std::move(response), std::move(catalog), std::move(nodes)};
}

// Heap bytes the models hold once built (glibc's count; 0 elsewhere).
double heldBytes(const QByteArray& bytes) {
#ifdef __GLIBC__
  const std::size_t before = mallinfo2().uordblks;
  const ClientModels models = buildModels(bytes);
  return static_cast<double>(mallinfo2().uordblks - before);
#else
  return 0;
#endif
}

void BM_ParseAndBuild(benchmark::State& state) {
  const QByteArray bytes = answerBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ClientModels models = buildModels(bytes);
    benchmark::DoNotOptimize(models);
  }
  setCounters(state, bytes);
  state.counters["held_mb"] = heldBytes(bytes) / 1e6;
}

void lineCounts(benchmark::internal::Benchmark* b) {
  for (const int lines : {1000, 2000, 5000, 10000}) b->Arg(lines);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ParseJson)->Apply(lineCounts);
BENCHMARK(BM_BuildModels)->Apply(lineCounts);
BENCHMARK(BM_BuildCatalogue)->Apply(lineCounts);
BENCHMARK(BM_CatalogueNodes)->Apply(lineCounts);
BENCHMARK(BM_DropCatalogue)->Apply(lineCounts);
BENCHMARK(BM_ParseAndBuild)->Apply(lineCounts);
BENCHMARK(BM_ParseAndBuildNlohmann)->Apply(lineCounts);
BENCHMARK(BM_ParseSimdjson)->Apply(lineCounts);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
