#pragma once

#include <QtGlobal>

#include <optional>

#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "reporting/diagnostic_log_service.h"

namespace bench {

// The diagnostic report with a full ring log: 2,800 lines near the character limit, dense with
// text the redaction rules rewrite ("password=", "token", CJK), and fast fixed sources for the
// rest (package, status, self-check, profile); sharing does nothing. Not movable: the service
// keeps a reference to the sources, which point at the ring and the events held here.
class FullRingReport final {
 public:
  FullRingReport();
  Q_DISABLE_COPY_MOVE(FullRingReport)

  brisvale::DiagnosticLogService& service() { return *service_; }

 private:
  struct NoShare final : brisvale::ShareSheet {
    QCoro::Task<void> shareFile(QString, QString, QString, QString) override { co_return; }
  };

  brisvale::DiagnosticRingLog ring_;
  brisvale::DiagnosticEvents events_;
  NoShare share_;
  brisvale::DiagnosticReportSeams sources_;
  std::optional<brisvale::DiagnosticLogService> service_;  // made once the ring is full
};

}  // namespace bench
