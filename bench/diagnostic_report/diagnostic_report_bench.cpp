// Report build time with a full ring log (2,800 lines near the 9,437,184-character limit,
// dense with text the redaction rules rewrite), the longest GUI-thread stall while it builds
// (a 1 ms timer on the GUI thread measures the gaps between its ticks), and the peak memory.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>

#include "bench/support/full_ring_report.h"
#include "platform/async/wait_for.h"

namespace {

long peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_BuildReportFullRing(benchmark::State& state) {
  bench::FullRingReport report;
  brisvale::DiagnosticLogService& service = report.service();

  const long rssBefore = peakRssKb();
  qint64 worstStallUs = 0;
  qsizetype size = 0;
  for (auto _ : state) {
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
      worstStallUs = std::max(worstStallUs, gap.nsecsElapsed() / 1000);
      gap.restart();
    });
    ticker.start();
    const QString text = platform::waitForTask(service.buildText(QStringLiteral("n"), QStringLiteral("n"), {}));
    ticker.stop();
    worstStallUs = std::max(worstStallUs, gap.nsecsElapsed() / 1000);
    size = text.size();
  }
  state.counters["report_chars"] = static_cast<double>(size);
  state.counters["gui_stall_max_ms"] = static_cast<double>(worstStallUs) / 1000.0;
  state.counters["peak_rss_growth_mb"] = static_cast<double>(peakRssKb() - rssBefore) / 1024.0;
  state.counters["peak_rss_mb"] = static_cast<double>(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_BuildReportFullRing)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
