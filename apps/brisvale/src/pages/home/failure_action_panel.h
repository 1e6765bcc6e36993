#pragma once

#include <QString>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "models/vpn_ui_state.h"
#include "widgets/tappable.h"

namespace brisvale {

class CandidateFallbackDetailSection;
class ElidedLabel;
class GlassCard;
class PrimaryActionButton;
class VariantButton;

// What the failure-details panel shows for a state.
struct FailureActionPanelView {
  bool visible = false;       // phase failed, or a last error kept in any phase
  bool tunnelActive = false;  // failed with the tunnel still up: disconnect variants
  QString title;              // "连接验证未通过" / "连接失败" (and English)
  QString text;               // the short failure text of the last error
  QString cleanupHint;        // with the tunnel up
  QString disconnectAndRetry;
  QString disconnect;
  QString retry;
  QString switchLine;
  QString submitTicket;
  QString exportDiagnostics;
  QString copyLog;

  bool operator==(const FailureActionPanelView&) const = default;
};

FailureActionPanelView failureActionPanelViewFor(const AppLocalizations& l10n, const VpnUiState& state);

// The seven actions of a failed connection, in the panel's order.
struct FailureActionPanelActions {
  TapAction retry;
  TapAction switchLine;
  TapAction submitTicket;
  TapAction copyLog;
  TapAction exportDiagnostics;
  TapAction disconnect;
  TapAction disconnectAndRetry;
};

// The body of the failure-details sheet: a card bordered in red with the title, the failure
// text, the clean-up hint and the fallback details, then either "断开并重试" and "断开" (tunnel
// still up) or "重试当前线路", then a wrapping row of switch line, submit ticket, export
// diagnostics and copy log. Hidden when there is no failure to show. Buttons are named
// "failurePanel.<action>".
class FailureActionPanel final : public QWidget {
  Q_OBJECT

 public:
  FailureActionPanel(const FailureActionPanelView& view, const VpnUiState& state, FailureActionPanelActions actions,
                     QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FailureActionPanel)

  const FailureActionPanelView& view() const { return view_; }

 private:
  FailureActionPanelView view_;
};

}  // namespace brisvale
