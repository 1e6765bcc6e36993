#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "models/vpn_ui_state.h"
#include "platform/core/utc_time.h"

namespace brisvale {

class ElidedLabel;
class GlassCard;
class IconLabel;

struct StatusLineView {
  char16_t icon = 0;
  QColor colour;
  QString text;

  bool operator==(const StatusLineView&) const = default;
};

// The status line of a state, first match: a line switch (cyan swap), degraded (amber, its
// message or "切换线路"), disconnecting, failed (red, the display status line cut to 48 code
// units), connected ("已连接", or the display status line in safe test mode), idle (the idle
// line), connecting (violet, the display status line). `now` decides a slow profile request.
StatusLineView statusLineFor(const AppLocalizations& l10n, const VpnUiState& state, bool lastConnectSafeMode,
                             platform::UtcTime now);

// One card bordered in the line's colour at 22 %: the icon and at most two lines of text.
class HomeStatusLine final : public QWidget {
  Q_OBJECT

 public:
  explicit HomeStatusLine(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HomeStatusLine)

  void setView(const StatusLineView& view);
  const StatusLineView& view() const { return view_; }

 private:
  StatusLineView view_;
  GlassCard* card_;
  IconLabel* icon_;
  ElidedLabel* text_;
};

}  // namespace brisvale
