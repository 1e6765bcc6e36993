#pragma once

// A report source whose build the test holds open and completes by hand; records every call.

#include <QString>

#include <optional>
#include <vector>

#include "completer.h"
#include "pages/diagnostics/diagnostics_sources.h"

namespace brisvale::testing {

class FakeReportSource final : public DiagnosticReportSource {
 public:
  struct Build {
    std::optional<QString> currentNodeId;
    std::optional<QString> targetNodeId;
    VpnUiState state;
  };

  QCoro::Task<QString> buildText(std::optional<QString> currentNodeId, std::optional<QString> targetNodeId,
                                 VpnUiState state) override {
    builds.push_back({currentNodeId, targetNodeId, state});
    if (!hold) {
      QString text = report;  // a local: QCoro moves from what co_return names
      co_return text;
    }
    QString text = co_await hold->task();
    co_return text;
  }
  QCoro::Task<void> shareText(QString text) override {
    shared.push_back(text);
    co_return;
  }

  QString report = QStringLiteral("report line 1\nreport line 2");
  // When set, builds wait for it.
  std::optional<Completer<QString>> hold;
  std::vector<Build> builds;
  std::vector<QString> shared;
};

}  // namespace brisvale::testing
