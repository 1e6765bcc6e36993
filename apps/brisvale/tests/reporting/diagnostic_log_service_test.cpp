/*
 * Builds diagnostic reports from faked sources and checks their text: the sections and their
 * order, the keys of the snapshot, and that secrets planted in the inputs don't come out. A test
 * sets the fixture's status, profile, records or logs first and then calls build(), which runs the
 * service's coroutine to its end. The last test goes on to the file that shareText() writes and
 * passes to a recording share sheet. One fixed time serves the service, the ring log and the
 * events, so timestamps and file names are predictable.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

#include "diagnostics/diagnostic_redaction.h"
#include "platform/async/wait_for.h"
#include "platform/core/text.h"
#include "reporting/diagnostic_log_service.h"

namespace brisvale {
namespace {

using platform::Json;

// Has microseconds so that tests can see all six digits kept in the report's heading and in the
// file name.
const platform::UtcTime kNow = *platform::parseIso(u"2026-06-26T08:15:30.123456Z");

// One warning and no errors, which the snapshot's summary has to show as the counts 1 and 0.
WindowsRuntimeCheckResult sampleCheck() {
  WindowsRuntimeCheckResult r;
  r.overallLevel = WindowsRuntimeCheckLevel::warning;
  r.layoutMode = QStringLiteral("installer");
  r.parentServiceState = QStringLiteral("stopped");
  r.activeServiceState = QStringLiteral("not_installed");
  r.warnings.push_back(WindowsRuntimeCheckMessage::serviceStopped());
  r.checkedAtUtc = kNow;
  return r;
}

// Every source of the report as a fake; secrets seeded where they may hide.
struct ReportFixture {
  // The lambdas that capture this read the fields when they are called, so a test can still set
  // status, profile, records or checkFails after construction.
  ReportFixture() : ring([] { return kNow; }), events([] { return kNow; }) {
    sources.packageInfo = []() -> QCoro::Task<PackageInfo> {
      co_return PackageInfo{QStringLiteral("brisvale"), QStringLiteral("windows-poc-full-20260626"),
                            QStringLiteral("2026062601")};
    };
    sources.nativeStatus = [this]() -> QCoro::Task<std::optional<Json>> { co_return status; };
    // The first number comes out as stopVpn_invocations.
    sources.invocationCounters = [] { return std::pair<qint64, qint64>(2, 3); };
    sources.runtimeCheck = [this]() -> QCoro::Task<WindowsRuntimeCheckResult> {
      // Thrown inside a coroutine, so the error is kept in the task and surfaces when the task is
      // awaited.
      if (checkFails) throw std::runtime_error("self-check broke");
      co_return sampleCheck();
    };
    sources.cachedProfile = [this]() -> QCoro::Task<std::optional<Json>> { co_return profile; };
    sources.windowsRecords = [this](const std::optional<Json>&) { return records; };
    sources.deviceId = [] { return QStringLiteral("device-1"); };
    sources.osVersion = [] { return QStringLiteral("Windows 11"); };
    sources.ringLog = &ring;
    sources.events = &events;
    sources.apiBase = QStringLiteral("https://api.tarnwick.example");
    sources.legalSiteBase = QStringLiteral("https://legal.tarnwick.example");
    sources.clock = [] { return kNow; };
  }

  QString build(VpnUiState state = {}) {
    // The service is a local that outlives the wait, since its coroutine must not run on after it
    // is gone.
    DiagnosticLogService service(sources, share, dir.path() + QStringLiteral("/reports"));
    return platform::waitForTask(service.buildText(QStringLiteral("node-1"), QStringLiteral("node-1"), state));
  }

  // Keeps the four arguments of a share instead of opening anything, so a test can compare them.
  struct RecordingShare final : ShareSheet {
    QCoro::Task<void> shareFile(QString path, QString mime, QString text, QString subject) override {
      calls.append({path, mime, text, subject});
      co_return;
    }
    QList<QStringList> calls;
  };

  // Deleted with its contents when the fixture goes, so no reports are left behind.
  QTemporaryDir dir;
  DiagnosticRingLog ring;
  DiagnosticEvents events;
  DiagnosticReportSeams sources;
  RecordingShare share;
  std::optional<Json> status;
  std::optional<Json> profile;
  std::vector<std::optional<Json>> records;
  bool checkFails = false;
};

// Takes any line that starts with # as a heading. Source text that put such a line into the report
// would show up as well and break the comparison.
QStringList headingsOf(const QString& text) {
  QStringList headings;
  for (const QString& line : text.split(u'\n')) {
    if (line.startsWith(QLatin1String("#"))) headings.append(line);
  }
  return headings;
}

// Plants numbered secrets in the ring log, the events, the native status, the cached profile and
// the UI state, and checks that neither they nor the raw session and device ids appear in the
// report.
TEST(DiagnosticLogServiceTest, FullReportHasItsSectionsInOrderAndNoSeededSecret) {
  ReportFixture f;
  QStringList ringLines;
  // Stops three short of the limit to leave room for the three lines with secrets, so none of the
  // restored lines has to be dropped.
  for (int i = 0; i < DiagnosticRingLog::kMaxLines - 3; ++i) {
    ringLines.append(QStringLiteral("2026-06-26T08:00:00.000Z [tick] line %1 %2").arg(i).arg(QString(60, u'x')));
  }
  ringLines.append(QStringLiteral("2026-06-26T08:00:01.000Z [raw] Authorization: Bearer RINGBEARER-SECRET-4"));
  ringLines.append(QStringLiteral("2026-06-26T08:00:02.000Z [raw] password=RINGPASS-SECRET-5"));
  // A bare run of 64 letters with no telling key name: it has to be caught by its shape, and
  // leaves b64[64] behind.
  ringLines.append(QStringLiteral("2026-06-26T08:00:03.000Z [raw] key ") + QString(64, u'Q'));
  f.ring.restoreLines(ringLines);
  ASSERT_EQ(f.ring.lineCount(), DiagnosticRingLog::kMaxLines);
  f.events.loadFromJson(Json{{"last_connect", {{"node_id", "n"}, {"error", "token=JOURNAL-SECRET-6"}}}});
  f.status = Json{{"unified_state", "idle"}, {"last_error_message", "password=STATUS-SECRET-7 end"}};
  // The public key has to stay readable. The secrets sit under telling key names, one of them
  // nested and in mixed case, and inside the text of a list entry.
  f.profile = Json{{"node_id", "node-1"},
                   {"server_public_key", "SPK-PUBLIC"},
                   {"client_private_key", "PRIVKEY-SECRET-1"},
                   {"pre_shared_key", "PSK-SECRET-2"},
                   {"nested", {{"Auth_Token", "TOKEN-SECRET-3"}, {"list", {"ok", "password=LIST-SECRET-8"}}}}};
  VpnUiState state;
  state.sessionId = QStringLiteral("session-1");
  state.lastError = QStringLiteral("Bearer STATE-SECRET-9 failed");

  const QString text = f.build(state);

  EXPECT_EQ(headingsOf(text), QStringList({"# VPN diagnostic log", "## snapshot.json", "## events.json",
                                           "## cached_profile_redacted.json", "## recent_ring_log"}));
  const QStringList lines = text.split(u'\n');
  EXPECT_EQ(lines[1], "generated_at_utc=2026-06-26T08:15:30.123456Z");
  EXPECT_EQ(lines[2], "");
  EXPECT_FALSE(text.endsWith(u'\n'));
  // The text is more than ten times kRedactedLineCap, so the two checks below would fail if that
  // cap were applied to the report as a whole.
  EXPECT_GT(text.size(), kRedactedLineCap * 10);
  EXPECT_TRUE(lines.last().contains("key b64[64]")) << lines.last().toStdString();
  // Counts the lines after the heading: the full ring log must be there.
  EXPECT_EQ(lines.size() - lines.indexOf("## recent_ring_log") - 1, DiagnosticRingLog::kMaxLines);

  for (const char* secret :
       {"PRIVKEY-SECRET-1", "PSK-SECRET-2", "TOKEN-SECRET-3", "RINGBEARER-SECRET-4", "RINGPASS-SECRET-5",
        "JOURNAL-SECRET-6", "STATUS-SECRET-7", "LIST-SECRET-8", "STATE-SECRET-9", "session-1", "device-1"}) {
    EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
  }
  EXPECT_TRUE(text.contains(R"("server_public_key": "SPK-PUBLIC")"));
  EXPECT_TRUE(text.contains(R"("client_private_key": "***")"));
  EXPECT_TRUE(text.contains(R"("native_last_error_message": "credential=***)"));
}

// Reads the snapshot back as JSON to see where the records' keys end up. A key the snapshot
// already has is overwritten in place, so target_node_id stays at index 10; new keys follow
// collected_at_utc in the order of the records, and the self-check comes last. Empty records are
// passed over.
TEST(DiagnosticLogServiceTest, SnapshotKeysMergeRecordsInPlaceAndEndWithTheSelfCheck) {
  ReportFixture f;
  f.records = {std::nullopt, Json{{"readiness", "x"}}, Json{{"target_node_id", "node-9"}, {"switch_id", "s"}},
               std::nullopt};
  const QString text = f.build();
  const QStringList lines = text.split(u'\n');
  const qsizetype start = lines.indexOf("## snapshot.json") + 1;
  // The line just before the next heading is not part of the JSON; mid() stops short of it.
  const qsizetype end = lines.indexOf("## events.json") - 1;
  const Json snapshot = platform::jsonFromQString(lines.mid(start, end - start).join(u'\n'));

  QStringList keys;
  for (const auto& [key, value] : snapshot.items()) keys.append(QString::fromStdString(key));
  EXPECT_EQ(keys.indexOf("target_node_id"), 10);
  EXPECT_EQ(snapshot["target_node_id"], "node-9");
  // The default state has no session, so the hash is left out rather than written as null.
  EXPECT_FALSE(snapshot.contains("session_id_hash"));
  EXPECT_EQ(keys.mid(keys.indexOf("collected_at_utc")),
            QStringList({"collected_at_utc", "readiness", "switch_id", "windows_runtime_check",
                         "windows_runtime_check_summary"}));
  // Without a native status these keys are still written, as null. contains() is asked first, so a
  // missing key isn't taken for a null one.
  for (const char* key : {"unified_state", "plugin_stage", "tunnel_running", "node_name_native",
                          "native_last_error_code", "native_last_error_message"}) {
    EXPECT_TRUE(snapshot.contains(key) && snapshot[key].is_null()) << key;
  }
  EXPECT_EQ(snapshot["stopVpn_invocations"], 2);
  EXPECT_EQ(snapshot["windows_runtime_check_summary"]["warnings_count"], 1);
  EXPECT_EQ(snapshot["windows_runtime_check_summary"]["errors_count"], 0);
  EXPECT_EQ(snapshot["windows_runtime_check"].size(), 40u);

  EXPECT_EQ(lines[lines.indexOf("## cached_profile_redacted.json") + 1], "null");
  EXPECT_EQ(lines.last(), "(empty)");
}

// A self-check that throws fails the whole report with its own exception, and a probe field of the
// wrong type is refused rather than converted.
TEST(DiagnosticLogServiceTest, FailingSelfCheckOrWrongProbeTypeFailsTheReport) {
  ReportFixture f;
  f.checkFails = true;
  EXPECT_THROW(f.build(), std::runtime_error);

  EXPECT_THROW(DiagnosticSnapshotSanitizer::sanitizeProbe(Json{{"exit_ip", 7}}), std::invalid_argument);
  // A valid probe is reduced to known keys: extra goes, the exit address is altered, and
  // diagnostics comes back with 15 keys although one was given.
  const auto probe = DiagnosticSnapshotSanitizer::sanitizeProbe(
      Json{{"exit_ip", "203.0.113.77"}, {"extra", 1}, {"diagnostics", {{"endpoint", "vpn.example"}}}});
  ASSERT_TRUE(probe);
  EXPECT_FALSE(probe->contains("extra"));
  EXPECT_NE((*probe)["exit_ip"], "203.0.113.77");
  EXPECT_EQ((*probe)["diagnostics"].size(), 15u);
}

// A symbolic link to another file waits at the report's path. Sharing has to replace the link
// instead of writing through it, so the other file keeps its text.
TEST(DiagnosticLogServiceTest, ReportFileIsPrivateAndReplacesAPlantedLink) {
  ReportFixture f;
  DiagnosticLogService service(f.sources, f.share, f.dir.path() + QStringLiteral("/reports"));
  // Colons and the decimal point are left out of the name. The fraction has six digits when there
  // are microseconds, and three for a whole second: 000.
  EXPECT_EQ(DiagnosticLogService::reportFileName(kNow), "vpn-diagnostics-2026-06-26T081530123456Z.txt");
  EXPECT_EQ(DiagnosticLogService::reportFileName(*platform::parseIso(u"2026-06-26T08:15:30Z")),
            "vpn-diagnostics-2026-06-26T081530000Z.txt");

  const QString folder = f.dir.path() + QStringLiteral("/reports");
  // The link needs an existing folder. This also means the permission check below covers a folder
  // that the service didn't create itself.
  QDir().mkpath(folder);
  const QString victim = f.dir.path() + QStringLiteral("/victim.txt");
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  const QString target = folder + u'/' + DiagnosticLogService::reportFileName(kNow);
  ASSERT_TRUE(QFile::link(victim, target));

  platform::waitForTask(service.shareText(QStringLiteral("报告 text")));
  QFile victimFile(victim);
  ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(victimFile.readAll(), "keep");
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  QFile report(target);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(report.readAll()), "报告 text");
#ifndef _WIN32
  // Looks at the read bits of group and others, and neither may be set.
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
#endif
  ASSERT_EQ(f.share.calls.size(), 1);
  EXPECT_EQ(f.share.calls[0], QStringList({target, "text/plain", "VPN 诊断日志（已脱敏）", "VPN diagnostics"}));
  // Hidden files are listed too, so a leftover temporary file would be counted.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
}  // namespace brisvale
