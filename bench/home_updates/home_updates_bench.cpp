// Applying a published connection state to the home screen: the state goes into the state
// container, the home's snapshot rebuilds on the next event-loop turn, the view model is
// recomputed and the widgets are updated in place; then the window is repainted. Each update
// is timed from the publication to the end of the repaint (and, separately, to the end of the
// update without the repaint). The states cycle through a whole connect, a failure and a
// disconnect, so the power button's spinner and scale animation keep running between them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <ctime>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/vpn_root.h"
#include "l10n/app_locale_provider.h"
#include "pages/home/connection_power_button.h"
#include "pages/home/home_page.h"
#include "pages/home/home_snapshot_provider.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "providers/nodes_load_provider.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/vpn_area.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/navigator.h"

namespace {

using brisvale::VpnConnectionPhase;
using brisvale::VpnUiState;
using brisvale::VpnUiStatePatch;

// The connection state the benchmark publishes; the home's snapshot watches it.
const platform::StateProvider<VpnUiState> publishedState{"publishedState",
                                                         [](platform::Ref&) { return VpnUiState::initial(); }};

brisvale::NodesLoadResult sampleLines() {
  brisvale::NodesLoadResult result;
  result.usedV2 = true;
  platform::Json answer = platform::Json::object();
  answer["api_version"] = 2;
  answer["generated_at"] = "2026-06-26T08:00:00Z";
  answer["lines"] = devstack::sampleLines();
  result.v2 = brisvale::NodeLinesResponse::fromJson(answer);
  result.catalog = brisvale::NodeCatalogV2::fromResponse(*result.v2);
  for (const brisvale::NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  return result;
}

VpnUiState stateOf(VpnConnectionPhase phase, const char* message, const char* lastError = nullptr, bool probe = false) {
  VpnUiStatePatch patch;
  patch.phase = phase;
  patch.message = QString::fromUtf8(message);
  if (lastError) patch.lastError = QString::fromUtf8(lastError);
  if (probe) {
    brisvale::ConnectivityProbeResult result;
    result.ok = true;
    result.exitIp = QStringLiteral("203.0.113.99");
    result.exitCountry = QStringLiteral("Japan");
    patch.lastSelfCheck = brisvale::SelfCheckResult::fromProbe(result);
  }
  return VpnUiState::initial().copyWith(patch);
}

// One connect, a failure and its retry, a disconnect.
std::vector<VpnUiState> cycle() {
  using P = VpnConnectionPhase;
  return {stateOf(P::preparing, "正在配置线路…"),
          stateOf(P::requestingProfile, "正在配置线路…"),
          stateOf(P::profileReady, "正在启动 VPN…"),
          stateOf(P::connecting, "正在启动 VPN…"),
          stateOf(P::verifying, "隧道已启动，正在验证…"),
          stateOf(P::connected, "已连接 · 国际线路可用", nullptr, true),
          stateOf(P::disconnecting, "正在断开…"),
          stateOf(P::idle, "未连接 · 选择线路后点击连接"),
          stateOf(P::connecting, "正在启动 VPN…"),
          stateOf(P::failed, "连接失败", "请重启 App 或电脑后再试。"),
          stateOf(P::idle, "已取消连接", "请重启 App 或电脑后再试。")};
}

// The GUI thread's own processor time: what the update costs, without the time the thread
// waited for a core on a busy machine.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5))];
}

void BM_ApplyPublishedState(benchmark::State& state) {
  platform::MemoryPreferenceStore store(platform::Json::object());
  brisvale::FixedPreferenceStoreSource source(store);
  platform::ProviderContainer container;
  container.overrideWithValue(brisvale::preferenceStoreSourceProvider,
                              static_cast<brisvale::PreferenceStoreSource*>(&source));
  container.overrideWithValue(brisvale::platformLocaleProvider,
                              brisvale::PlatformLocaleReader([] { return brisvale::AppLocale(QStringLiteral("zh")); }));
  // Signed in, the sample lines, hk-01 selected; the connection state is the published one.
  brisvale::HomeSnapshot fixed;
  const brisvale::NodesLoadResult lines = sampleLines();
  fixed.nodes = platform::AsyncValue<brisvale::NodesLoadState>::data(brisvale::NodesLoadState(lines, false));
  fixed.catalog = lines.catalog;
  fixed.selectedNode = lines.nodes.front();
  fixed.signedIn = platform::AsyncValue<bool>::data(true);
  brisvale::UserInfo user;
  user.authStatus = brisvale::AuthStatus::authenticated;
  fixed.user = platform::AsyncValue<brisvale::CachedLoadState<brisvale::UserInfo>>::data({user, false});
  brisvale::MembershipInfo membership;
  membership.status = brisvale::MembershipStatus::active;
  fixed.membership =
      platform::AsyncValue<brisvale::CachedLoadState<brisvale::MembershipInfo>>::data({membership, false});
  container.overrideWith(brisvale::homeSnapshotProvider, [fixed](platform::Ref& ref) {
    brisvale::HomeSnapshot snapshot = fixed;
    snapshot.connection = ref.watch(publishedState);
    return snapshot;
  });

  brisvale::HomePage* page = nullptr;
  brisvale::VpnRootSeams seams;
  seams.makeHome = [&page](platform::ProviderContainer& c) -> QWidget* {
    page = new brisvale::HomePage(c);
    return page;
  };
  QMainWindow window;
  window.resize(1100, 760);
  auto* root = new brisvale::VpnRoot(container, std::move(seams));
  window.setCentralWidget(root);
  window.show();
  QCoreApplication::processEvents();

  const std::vector<VpnUiState> states = cycle();
  auto& published = container.notifier(publishedState);
  std::vector<double> applyMs;
  std::vector<double> frameMs;
  std::vector<double> applyCpuMs;
  std::vector<double> frameCpuMs;
  std::size_t next = 0;
  int spinning = 0;
  for (auto _ : state) {
    const int before = page->applyCount();
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    published.setState(states[next++ % states.size()]);
    while (page->applyCount() == before) QCoreApplication::processEvents();
    const qint64 applied = clock.nsecsElapsed();
    const double cpuApplied = threadCpuMs();
    window.repaint();
    const qint64 painted = clock.nsecsElapsed();
    const double cpuPainted = threadCpuMs();
    applyMs.push_back(applied / 1e6);
    frameMs.push_back(painted / 1e6);
    applyCpuMs.push_back(cpuApplied - cpuStart);
    frameCpuMs.push_back(cpuPainted - cpuStart);
    state.SetIterationTime(painted / 1e9);
    spinning += page->findChild<brisvale::ConnectionPowerButton*>()->isSpinnerRunning() ? 1 : 0;
    // Let the animations run a frame between updates, as they would between two states.
    QElapsedTimer frame;
    frame.start();
    while (frame.elapsed() < 16) QCoreApplication::processEvents(QEventLoop::AllEvents, 4);
  }
  state.counters["apply_median_ms"] = percentile(applyMs, 0.5);
  state.counters["apply_max_ms"] = percentile(applyMs, 1.0);
  state.counters["frame_median_ms"] = percentile(frameMs, 0.5);
  state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
  state.counters["frame_max_ms"] = percentile(frameMs, 1.0);
  state.counters["apply_cpu_median_ms"] = percentile(applyCpuMs, 0.5);
  state.counters["frame_cpu_median_ms"] = percentile(frameCpuMs, 0.5);
  state.counters["frame_cpu_max_ms"] = percentile(frameCpuMs, 1.0);
  state.counters["spinning_share"] = static_cast<double>(spinning) / static_cast<double>(frameMs.size());
  // Goals: an update takes under 1 ms at the median, and no update with its repaint takes more
  // than one frame at 60 Hz (16 ms) of the GUI thread's time (wall-clock maxima on a shared
  // machine also hold the waits for a core: reported, not judged).
  state.counters["goals_met"] = (percentile(applyMs, 0.5) < 1.0 && percentile(frameCpuMs, 1.0) <= 16.0) ? 1 : 0;
}

BENCHMARK(BM_ApplyPublishedState)->Iterations(220)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  brisvale::AppThemeTokens::darkTheme().applyTo(application);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
