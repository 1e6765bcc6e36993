// The line picker on 1,000 lines of 3 entry points each (the simulator's generated list):
// - opening: the locations page made and pushed on the root navigator, until its first frame is
//   painted (the line list is parsed once beforehand, as the home has it loaded);
// - scrolling: the International tab (2,625 cards) and the Mainland China tab (375 cards in two
//   city sections) scrolled from top to bottom 96 px a frame, each step a synchronous repaint of
//   the window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScrollBar>

#include <ctime>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/vpn_root.h"
#include "l10n/app_locale_provider.h"
#include "pages/locations/line_picker_list.h"
#include "pages/locations/locations_page.h"
#include "pages/locations/shared_connection_picker_body.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "providers/dedicated_catalog_provider.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/vpn_area.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/navigator.h"
#include "widgets/scope_tab_bar.h"

namespace {

constexpr int kLines = 1000;
constexpr int kEntryPoints = 3;

// Fills the result without going through JSON text. The nodes are copied in the order of the
// catalogue's items, so nodes.at(i) belongs to items[i], and the selection made in argsOf relies
// on that pairing.
brisvale::NodesLoadResult generatedLines() {
  brisvale::NodesLoadResult result;
  result.usedV2 = true;
  result.v2 = brisvale::NodeLinesResponse::fromJson(devstack::generatedLinesAnswer(kLines, kEntryPoints));
  result.catalog = brisvale::NodeCatalogV2::fromResponse(*result.v2);
  for (const brisvale::NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  return result;
}

// The dedicated catalogue at once (the page's other tabs watch it).
class InstantCatalogApi final : public brisvale::DedicatedCatalogApi {
 public:
  // The coroutine awaits nothing, so its task is already finished when the caller gets it and no
  // wait enters the timings.
  QCoro::Task<brisvale::DedicatedCatalog> fetchCatalog(QString) override {
    co_return brisvale::DedicatedCatalog::fallbackEmpty();
  }
};

// CPU time used by the calling thread, in ms. Waiting for a core and work on other threads don't
// count. The absolute value means little, so callers subtract two readings taken on the same
// thread.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Nearest-rank percentile for p from 0 to 1, sorting its own copy so the caller's frame order
// survives. With 30 values, p = 0.5 gives 0.5 * 29 + 0.5 = 15, the 16th smallest. The empty case
// must leave before size() - 1, which would wrap around.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5))];
}

// The real root view in a 1100 x 760 window over a container with in-memory stores.
struct App {
  // The initialisers follow the declaration order of the members: the source needs the store, the
  // cache needs the source.
  App() : store(platform::Json::object()), source(store), cache(source) {
    // The overrides come before the root view is made, so whatever it reads while being built
    // already gets the in-memory stores and the fixed locale.
    container.overrideWithValue(brisvale::preferenceStoreSourceProvider,
                                static_cast<brisvale::PreferenceStoreSource*>(&source));
    container.overrideWithValue(brisvale::platformLocaleProvider, brisvale::PlatformLocaleReader([] {
                                  return brisvale::AppLocale(QStringLiteral("zh"));
                                }));
    container.overrideWithValue(brisvale::localCacheStoreProvider, &cache);
    container.overrideWithValue(brisvale::dedicatedCatalogApiServiceProvider,
                                std::shared_ptr<brisvale::DedicatedCatalogApi>(std::make_shared<InstantCatalogApi>()));
    window.resize(1100, 760);
    root = new brisvale::VpnRoot(container, brisvale::VpnRootSeams{});
    // The window takes ownership of the root view here, so nothing deletes root by hand.
    window.setCentralWidget(root);
    window.show();
    // Lets the events of the first show run now, outside the timed part of the benchmarks.
    QCoreApplication::processEvents();
  }

  brisvale::LocationsPage* open(const brisvale::LocationsPageArgs& args) {
    auto* page = new brisvale::LocationsPage(container, args);
    brisvale::Navigator::of(root)->pushWithoutResult(page);
    QCoreApplication::processEvents();
    // A synchronous paint: when open() returns, the page's frame has been drawn, and a clock
    // stopped after it includes that frame.
    window.repaint();
    return page;
  }

  // main never enters exec(), and processEvents() leaves deleteLater() deletions pending, so they
  // are sent explicitly here. Several rounds are made because handling one batch can post further
  // events or deletions. Without this, dropped objects could pile up from one opening to the next.
  void close() {
    brisvale::Navigator::of(root)->popUntilFirst();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }

  // Declaration order matters: members are destroyed in reverse, so the window and its root view
  // go first, then the container, and last the cache and source whose addresses the container was
  // given.
  platform::MemoryPreferenceStore store;
  brisvale::FixedPreferenceStoreSource source;
  brisvale::LocalCacheStore cache;
  platform::ProviderContainer container;
  QMainWindow window;
  brisvale::VpnRoot* root = nullptr;
};

// Selects the second node of the list, so the list must hold at least two.
brisvale::LocationsPageArgs argsOf(const brisvale::NodesLoadResult& lines) {
  brisvale::NodeInfo selected = lines.nodes.at(1);
  return brisvale::LocationsPageArgs{brisvale::NodesLoadState(lines, false), selected, selected.id, true, true,
                                     brisvale::LocationPageType::shared};
}

void BM_OpenPicker(benchmark::State& state) {
  const brisvale::NodesLoadResult lines = generatedLines();
  const brisvale::LocationsPageArgs args = argsOf(lines);
  App app;
  std::vector<double> wallMs;
  std::vector<double> cpuMs;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    app.open(args);
    const qint64 elapsed = clock.nsecsElapsed();
    cpuMs.push_back(threadCpuMs() - cpuStart);
    wallMs.push_back(elapsed / 1e6);
    // UseManualTime makes the library report this value, which it expects in seconds: 42,000,000
    // ns is stored as 42 ms above and passed as 0.042 here.
    state.SetIterationTime(elapsed / 1e9);
    // Keeps closing the page out of the CPU time the library reports; the manual time excludes it
    // already.
    state.PauseTiming();
    app.close();
    state.ResumeTiming();
  }
  state.counters["entry_points"] = static_cast<double>(lines.catalog->items.size());
  state.counters["open_median_ms"] = percentile(wallMs, 0.5);
  state.counters["open_max_ms"] = percentile(wallMs, 1.0);
  state.counters["open_cpu_median_ms"] = percentile(cpuMs, 0.5);
  // Goal: opening takes under 100 ms at the median.
  state.counters["goals_met"] = percentile(wallMs, 0.5) < 100.0 ? 1 : 0;
}

// The picker's rows alone (every tab of an operator), the pure part of opening.
void BM_BuildPickerRows(benchmark::State& state) {
  const brisvale::NodesLoadResult lines = generatedLines();
  const brisvale::LinePickerInput input{lines, lines.nodes.at(1), lines.nodes.at(1).id, true, true};
  const brisvale::AppLocalizationsZh l10n;
  // The result is dropped at the end of the statement, so its teardown is part of the measured
  // time.
  for (auto _ : state) benchmark::DoNotOptimize(brisvale::buildLinePickerView(l10n, input));
}

void scrollTab(benchmark::State& state, int tab) {
  const brisvale::NodesLoadResult lines = generatedLines();
  App app;
  brisvale::LocationsPage* page = app.open(argsOf(lines));
  page->picker().setCurrentTab(tab);
  brisvale::LinePickerList* list = page->picker().list(tab);
  // The switched tab is laid out and painted before the loop, so the first sample is a scroll step
  // and not the tab's first frame.
  QCoreApplication::processEvents();
  app.window.repaint();
  QScrollBar* bar = list->verticalScrollBar();
  std::vector<double> frameMs;
  std::vector<double> frameCpuMs;
  for (auto _ : state) {
    // The last step is cut to the end of the range, and the next one jumps back to the top. With a
    // maximum of 1000 the positions run 96, 192, up to 960, then 1000, then 0. The jump is timed
    // as a frame like the others.
    const int next = bar->value() >= bar->maximum() ? 0 : std::min(bar->maximum(), bar->value() + 96);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    bar->setValue(next);
    app.window.repaint();
    const qint64 elapsed = clock.nsecsElapsed();
    frameCpuMs.push_back(threadCpuMs() - cpuStart);
    frameMs.push_back(elapsed / 1e6);
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["rows"] = list->model()->rowCount();
  // Zero-based index of the slowest frame by CPU time, the first one on a tie. From a start at 0,
  // index 9 is the step that reached 960 px.
  state.counters["cpu_max_at"] =
      static_cast<double>(std::max_element(frameCpuMs.begin(), frameCpuMs.end()) - frameCpuMs.begin());
  state.counters["frame_median_ms"] = percentile(frameMs, 0.5);
  // With 600 frames this is index 593 (0.99 * 599 + 0.5, cut down), so six samples rank above it;
  // with 300 frames it is index 296, with three above.
  state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
  state.counters["frame_max_ms"] = percentile(frameMs, 1.0);
  state.counters["frame_cpu_max_ms"] = percentile(frameCpuMs, 1.0);
  // Goal: no frame over 16 ms of the GUI thread's time (wall-clock maxima on a shared machine
  // also hold the waits for a core: reported, not judged).
  state.counters["goals_met"] = percentile(frameCpuMs, 1.0) <= 16.0 ? 1 : 0;
}

void BM_ScrollInternational(benchmark::State& state) { scrollTab(state, 1); }
void BM_ScrollMainlandChina(benchmark::State& state) { scrollTab(state, 0); }

BENCHMARK(BM_BuildPickerRows)->Iterations(30)->Unit(benchmark::kMillisecond);
// The fixed count gives the median and maximum the same number of samples in each run, instead of
// one the library picks from the timings.
BENCHMARK(BM_OpenPicker)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollInternational)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollMainlandChina)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin on construction. It replaces a
  // value set in the environment, so the benchmark runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Applied before a benchmark creates its window, so the widgets are built and painted with the
  // dark theme from the start.
  brisvale::AppThemeTokens::darkTheme().applyTo(application);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
