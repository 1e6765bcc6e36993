#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

#include "l10n/app_localizations.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "models/vpn_ui_state.h"

namespace brisvale {

class ElidedLabel;

struct InsightMetric {
  QString label;
  QString value;

  bool operator==(const InsightMetric&) const = default;
};

// The three rows of the network card: exit IP, line response, network status, in the active
// language.
struct NetworkInsightView {
  std::array<InsightMetric, 3> rows;

  bool operator==(const NetworkInsightView&) const = default;
};

NetworkInsightView networkInsightViewFor(const AppLocalizations& l10n, const VpnUiState& state,
                                         const std::optional<NodeInfo>& node,
                                         const std::optional<NodeCatalogV2>& catalog,
                                         std::optional<int> localRoundTripMs, bool lastConnectSafeMode);

// The network card ("network-status-card"): each row a muted label in a 72 px column and the
// value filling the rest. Its values are outside text (exit IPs, countries): plain text.
class NetworkInsightCard final : public QWidget {
  Q_OBJECT

 public:
  explicit NetworkInsightCard(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(NetworkInsightCard)

  void setView(const NetworkInsightView& view);
  const NetworkInsightView& view() const { return view_; }

 private:
  NetworkInsightView view_;
  std::array<ElidedLabel*, 3> labels_{};
  std::array<ElidedLabel*, 3> values_{};
};

}  // namespace brisvale
