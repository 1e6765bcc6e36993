#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

#include "config/package_info.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "models/vpn_ui_state.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "services/windows/windows_runtime_check_service.h"

namespace brisvale {

// Keeps, sanitises and hashes the probe values the collected state shows.
class DiagnosticSnapshotSanitizer final {
 public:
  DiagnosticSnapshotSanitizer() = delete;
  // Throws platform::JsonTypeError-like std::invalid_argument when "exit_ip" or "endpoint" is
  // present and not text.
  static std::optional<platform::Json> sanitizeProbe(const std::optional<platform::Json>& probe);
  static platform::Json sanitizeProbeDiagnostics(const platform::Json& diagnostics);
};

// Where the report reads the Windows side and the application state; every member defaults
// to the process-wide one.
struct DiagnosticReportSeams {
  // The package's own version information; may throw (the report then fails).
  std::function<QCoro::Task<PackageInfo>()> packageInfo;
  // ensureInitialized, refreshStageFromNative and queryStatus of the platform backend; none
  // when any of them fails.
  std::function<QCoro::Task<std::optional<platform::Json>>()> nativeStatus;
  // The backend's stop and start counters.
  std::function<std::pair<qint64, qint64>()> invocationCounters;
  // A full runtime self-check; may throw (the report then fails).
  std::function<QCoro::Task<WindowsRuntimeCheckResult>()> runtimeCheck;
  // The recent tunnel profile as stored (without key material), or none.
  std::function<QCoro::Task<std::optional<platform::Json>>()> cachedProfile;
  // The four Windows records, in merge order, given the status reply.
  std::function<std::vector<std::optional<platform::Json>>(const std::optional<platform::Json>& status)> windowsRecords;
  std::function<QString()> deviceId;
  std::function<QString()> osVersion;
  DiagnosticRingLog* ringLog = nullptr;
  DiagnosticEvents* events = nullptr;
  QString apiBase;
  QString legalSiteBase;
  std::function<platform::UtcTime()> clock;

  static DiagnosticReportSeams defaults();
};

// What the report is made of, read on the GUI thread at one moment; DiagnosticLogService::
// joinParts turns it into text and reads nothing else, so it may run on any thread.
struct DiagnosticReportParts {
  platform::UtcTime generatedAt{};
  platform::Json snapshot;
  platform::Json events;
  std::optional<platform::Json> cachedProfile;  // as stored; redacted when joined
  QStringList ringLines;
};

// Puts one file in front of the user to hand on (the system share sheet where there is one).
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Completes once the sheet reports back; throws when it cannot be opened.
  virtual QCoro::Task<void> shareFile(QString path, QString mimeType, QString text, QString subject) = 0;
};

// Opens the file with the desktop's handler: the desktop has no share sheet.
class DesktopShareSheet final : public ShareSheet {
 public:
  QCoro::Task<void> shareFile(QString path, QString mimeType, QString text, QString subject) override;
};

// Builds the collected state of the application and of the Windows side.
class DiagnosticPackageBuilder final {
 public:
  DiagnosticPackageBuilder() = delete;
  // Fails when the version information or the self-check fails, or a probe value has the
  // wrong type; a failed status query only leaves the status values null.
  static QCoro::Task<platform::Json> collectSnapshot(std::optional<QString> currentNodeId,
                                                     std::optional<QString> targetNodeId, VpnUiState state,
                                                     const DiagnosticReportSeams& seams);
};

// Builds the redacted diagnostic report and shares it as a text file. Holds no state between
// reports; two may be built at the same time.
class DiagnosticLogService final {
 public:
  // seams and share are borrowed and outlive the service. reportFolder empty: the default
  // (the per-user temporary folder on Windows, a folder of the application only the user can
  // read elsewhere).
  explicit DiagnosticLogService(const DiagnosticReportSeams& seams, ShareSheet& share, QString reportFolder = {});
  DiagnosticLogService(const DiagnosticLogService&) = delete;
  DiagnosticLogService& operator=(const DiagnosticLogService&) = delete;

  static DiagnosticLogService& instance();

  // The report; fails as collectParts does. Only the parts are read on the GUI thread: the
  // join and the final redaction pass run on a worker.
  QCoro::Task<QString> buildText(std::optional<QString> currentNodeId, std::optional<QString> targetNodeId,
                                 VpnUiState state);
  // The collected state, the cached profile, the ring log and the journal; fails as
  // collectSnapshot does.
  QCoro::Task<DiagnosticReportParts> collectParts(std::optional<QString> currentNodeId,
                                                  std::optional<QString> targetNodeId, VpnUiState state);
  // The report's sections before the final redaction pass: the headings, the snapshot, the
  // journal and the redacted profile as two-space JSON, and the ring log's lines.
  static QString joinParts(const DiagnosticReportParts& parts);
  // Writes the report file and opens the share sheet with it.
  QCoro::Task<void> shareText(QString text);
  // "vpn-diagnostics-<UTC time without ':' and '.'>.txt" in the report folder, written through
  // a temporary file and a rename (a link planted under that name is replaced, never followed).
  // Answers the file's path; throws std::runtime_error when it cannot be written.
  QCoro::Task<QString> writeTextFile(QString text);

  static QString reportFileName(platform::UtcTime time);
  static QString defaultReportFolder();

 private:
  // The cached profile as the report shows it: every value under a secret-looking key "***".
  static platform::Json _redactJson(const platform::Json& value);

  const DiagnosticReportSeams& seams_;
  ShareSheet& share_;
  QString reportFolder_;
};

}  // namespace brisvale
