#pragma once

#include <QString>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "models/vpn_ui_state.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class VariantButton;

// What the compact failure card shows.
struct HomeFailureCompactView {
  bool visible = false;       // phase failed, or a last error kept in any phase
  bool tunnelActive = false;  // failed with the tunnel still up
  QString title;
  QString text;  // the short failure text; shown only without the tunnel
  QString disconnect;
  QString retry;
  QString switchLine;
  QString submitTicket;
  QString exportDiagnostics;
  QString failureDetails;

  bool operator==(const HomeFailureCompactView&) const = default;
};

HomeFailureCompactView homeFailureCompactViewFor(const AppLocalizations& l10n, const VpnUiState& state);

struct HomeFailureCompactActions {
  TapAction retry;
  TapAction switchLine;
  TapAction submitTicket;
  TapAction forceDisconnect;
  TapAction failureDetails;
  TapAction exportDiagnostics;
};

// The failure card of the home screen, bordered in red: "连接验证未通过" with "断开"
// ("force-disconnect-button") while the tunnel is up, else "连接失败", the failure text and
// "重试当前线路"; then "切换线路", "提交工单", "导出诊断" and "故障详情". Buttons are named
// "failureCompact.<action>" (the disconnect button carries its automation key instead).
class HomeFailureCompact final : public QWidget {
  Q_OBJECT

 public:
  explicit HomeFailureCompact(HomeFailureCompactActions actions, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HomeFailureCompact)

  void setView(const HomeFailureCompactView& view);
  const HomeFailureCompactView& view() const { return view_; }
  VariantButton& disconnectButton() const { return *disconnect_; }

 private:
  HomeFailureCompactView view_;
  ElidedLabel* title_;
  ElidedLabel* text_;
  VariantButton* disconnect_;
  VariantButton* retry_;
  VariantButton* switchLine_;
  VariantButton* submitTicket_;
  VariantButton* export_;
  VariantButton* details_;
};

}  // namespace brisvale
