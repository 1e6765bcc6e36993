/*
 * Fills a ring log with long lines, then builds a report service over sources that answer with
 * fixed values. The coroutine sources co_return without awaiting anything, so none of them
 * suspends.
 */
#include "bench/support/full_ring_report.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace bench {

using platform::Json;

FullRingReport::FullRingReport() {
  QStringList lines;
  // The body has 26 + 200 × 15 = 3,026 characters; the prefix adds 33 and the digits of `i`, so
  // the line for 0 has 3,060.
  const QString body = QStringLiteral("status password=abc token ") + QStringLiteral("status-ok 东京-7 ").repeated(200);
  for (qsizetype i = 0; i < brisvale::DiagnosticRingLog::kMaxLines; ++i) {
    lines.append(QStringLiteral("2026-06-26T08:00:00.000Z [tick] %1 ").arg(i) + body);
  }
  ring_.restoreLines(lines);

  brisvale::DiagnosticReportSeams& s = sources_;
  s.packageInfo = []() -> QCoro::Task<brisvale::PackageInfo> { co_return brisvale::PackageInfo{"p", "1", "2"}; };
  s.nativeStatus = []() -> QCoro::Task<std::optional<Json>> { co_return Json{{"unified_state", "idle"}}; };
  s.invocationCounters = [] { return std::pair<qint64, qint64>(0, 0); };
  s.runtimeCheck = []() -> QCoro::Task<brisvale::WindowsRuntimeCheckResult> {
    co_return brisvale::WindowsRuntimeCheckResult{};
  };
  s.cachedProfile = []() -> QCoro::Task<std::optional<Json>> { co_return Json{{"client_private_key", "k"}}; };
  s.windowsRecords = [](const std::optional<Json>&) { return std::vector<std::optional<Json>>{}; };
  s.deviceId = [] { return QStringLiteral("d"); };
  s.osVersion = [] { return QStringLiteral("Linux"); };
  s.ringLog = &ring_;
  s.events = &events_;
  s.clock = platform::utcNow;
  // Comes last: the service is handed `sources_`, so its functions and pointers are set by then.
  service_.emplace(sources_, share_, QStringLiteral("/nonexistent"));
}

}  // namespace bench
