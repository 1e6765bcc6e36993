// Costs of the diagnostic ring log on the GUI thread: one append at a full ring with the ring
// file on (and off), the appends that trigger the file's rewrite, the start-up restore, and
// the redactor's throughput on ordinary and adversarial text.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_persistence.h"
#include "diagnostics/diagnostic_redaction.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "platform/async/wait_for.h"

namespace {

using brisvale::DiagnosticEvents;
using brisvale::DiagnosticPersistence;
using brisvale::DiagnosticRingLog;
using Clock = std::chrono::steady_clock;

enum Regime : int { kShortAscii = 0, kLongNonAscii = 1 };

// A text as the connection engine writes it, or the longest kind: 2,040 CJK characters
// (about 6 KB of UTF-8 per line once stamped).
QString lineText(int regime, int i) {
  if (regime == kShortAscii) {
    return QStringLiteral("ready status=running pipe_ms=%1 installer=true session=3f2a9c node=hk-%2")
        .arg(i % 997)
        .arg(i % 31);
  }
  return QString(2040 - 8, QChar(0x7EBF)) + QStringLiteral(" n=%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
}

// Writes a ring file of lines like the regime's, just under the byte limit.
void writeFullRingFile(const QString& path, int regime) {
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray bytes;
  for (int i = 0;; ++i) {
    const QByteArray line =
        "2026-06-26T08:00:00.123456Z [windows_parent_service] " + lineText(regime, i).toUtf8() + '\n';
    if (bytes.size() + line.size() > DiagnosticPersistence::kMaxRingFileBytes) {
      break;
    }
    bytes += line;
  }
  file.write(bytes);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto index = std::size_t(p * double(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// state.range(0): regime; state.range(1): appends; state.range(2): 1 with the ring file.
void BM_AppendAtFullRing(benchmark::State& state) {
  const int regime = int(state.range(0));
  const int appends = int(state.range(1));
  const bool withFile = state.range(2) != 0;
  for (auto _ : state) {
    QTemporaryDir dir;
    QDir().mkpath(QDir(dir.path()).filePath("diagnostics"));
    writeFullRingFile(QDir(dir.path()).filePath("diagnostics/diag_ring.log"), regime);
    DiagnosticRingLog ring;
    DiagnosticEvents events;
    DiagnosticPersistence persistence(ring, events, [&dir] { return dir.path(); });
    platform::waitForTask(persistence.init());
    if (!withFile) {
      ring.setOnLineAppended({});
    }
    std::vector<double> plain;     // appends that did not rewrite the file, in us
    std::vector<double> rewrites;  // appends that did, in ms
    plain.reserve(std::size_t(appends));
    for (int i = 0; i < appends; ++i) {
      const QString text = lineText(regime, i);
      const qint64 before = persistence.ringRewrites();
      const auto start = Clock::now();
      ring.line(QStringLiteral("windows_parent_service"), text);
      const auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (persistence.ringRewrites() != before) {
        rewrites.push_back(elapsed / 1000.0);
      } else {
        plain.push_back(elapsed);
      }
    }
    state.counters["median_us"] = percentile(plain, 0.5);
    state.counters["p99_us"] = percentile(plain, 0.99);
    state.counters["max_us"] = plain.empty() ? 0 : *std::max_element(plain.begin(), plain.end());
    state.counters["rewrites_per_10k"] = double(rewrites.size()) * 10000.0 / appends;
    state.counters["rewrite_median_ms"] = percentile(rewrites, 0.5);
    state.counters["rewrite_max_ms"] = rewrites.empty() ? 0 : *std::max_element(rewrites.begin(), rewrites.end());
  }
}
BENCHMARK(BM_AppendAtFullRing)
    ->ArgNames({"long", "appends", "file"})
    ->Args({kShortAscii, 10000, 1})
    ->Args({kShortAscii, 10000, 0})
    ->Args({kLongNonAscii, 1000, 1})
    ->Args({kLongNonAscii, 10000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Start-up restore of a full ring file, and of one five times over the limit (as failing trims
// could leave it). state.range(0): file size in MiB.
void BM_RestoreAtStartUp(benchmark::State& state) {
  QTemporaryDir dir;
  const QString folder = QDir(dir.path()).filePath("diagnostics");
  QDir().mkpath(folder);
  {
    QFile file(QDir(folder).filePath("diag_ring.log"));
    file.open(QIODevice::WriteOnly);
    const qint64 target = state.range(0) * 1024 * 1024;
    const QByteArray line = "2026-06-26T08:00:00.123456Z [probe] " + QByteArray(1850, 'p') + '\n';
    for (qint64 written = 0; written + line.size() <= target; written += line.size()) {
      file.write(line);
    }
  }
  for (auto _ : state) {
    DiagnosticRingLog ring;
    DiagnosticEvents events;
    DiagnosticPersistence persistence(ring, events, [&dir] { return dir.path(); });
    platform::waitForTask(persistence.init());
    benchmark::DoNotOptimize(ring.lineCount());
  }
}
BENCHMARK(BM_RestoreAtStartUp)->Arg(9)->Arg(50)->Unit(benchmark::kMillisecond);

enum Input : int {
  kOrdinary,        // log lines with a few secrets
  kBase64Runs,      // runs of 47 Base64 characters between blanks: every run just misses
  kHeaderBlanks,    // "Authorization" and then only blanks
  kRepeatedToken,   // "token" again and again
  kLoneSurrogates,  // lone surrogates and secrets between them
};

QString redactorInput(int kind, qsizetype size) {
  QString unit;
  switch (kind) {
    case kOrdinary:
      unit = QStringLiteral(
          "2026-06-26T08:00:00.123Z [connect] begin session=3f2a node=hk-1 "
          "Authorization: Bearer eyJhbGciOi.J9x.abc password=hunter2 ok\n");
      break;
    case kBase64Runs:
      unit = QString(47, u'Q') + u' ';
      break;
    case kHeaderBlanks:
      return QStringLiteral("Authorization") + QString(size - 13, u' ');
    case kRepeatedToken:
      unit = QStringLiteral("token");
      break;
    case kLoneSurrogates:
      unit = QString(QChar(0xD83D)) + QStringLiteral(" secret=x ") + QChar(0xDE00) + QStringLiteral(" 中文 ");
      break;
  }
  return unit.repeated(size / unit.size() + 1).left(size);
}

// state.range(0): input kind; state.range(1): size in code units.
void BM_RedactRules(benchmark::State& state) {
  const QString input = redactorInput(int(state.range(0)), state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(brisvale::applyDiagnosticRedactionRules(input));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()) * 2);
  state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_RedactRules)
    ->ArgNames({"input", "units"})
    ->ArgsProduct({{kOrdinary, kBase64Runs, kHeaderBlanks, kRepeatedToken, kLoneSurrogates}, {1 << 20, 1 << 21}})
    ->Unit(benchmark::kMillisecond);

// One typical line through the capped redactor, as DiagnosticRingLog::line runs it.
void BM_RedactTypicalLine(benchmark::State& state) {
  const QString input = QStringLiteral("ready status=running pipe_ms=42 installer=true session=3f2a9c node=hk-7");
  for (auto _ : state) {
    benchmark::DoNotOptimize(brisvale::redactDiagnosticLine(input));
  }
}
BENCHMARK(BM_RedactTypicalLine);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // init awaits a worker through the event loop
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
