/*
 * Turns the connection state into one icon, colour and sentence, and shows them in a card.
 * statusLineFor does all the choosing and keeps no state, taking the time as an argument; the
 * widget only compares the result with the view it holds and copies it to its parts. A single
 * colour serves both the icon and the border, so the two always agree.
 */
#include "pages/home/home_status_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "connection_rules/connection_ux_copy.h"
#include "pages/home/connection_surface_l10n.h"
#include "platform/core/text.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"

namespace brisvale {

namespace {

// Applies to the failed phase only; the other texts are limited just by the label's two lines.
constexpr qsizetype kFailureCut = 48;

QColor rgba(QRgb value) { return QColor::fromRgba(value); }

}  // namespace

StatusLineView statusLineFor(const AppLocalizations& l10n, const VpnUiState& state, bool lastConnectSafeMode,
                             platform::UtcTime now) {
  using Phase = VpnConnectionPhase;
  // Tested before the phase, so during a switch the user reads about the switch even when the
  // phase by itself would give another line, such as disconnecting.
  if (ConnectionUxCopy::isSwitchingLine(state)) {
    return {AppIcons::swapHoriz, rgba(AppThemeTokens::kCyan),
            zhOrEn(l10n, QStringLiteral("正在断开旧线路并连接新线路，请稍候。"),
                   QStringLiteral("Disconnecting the previous line and connecting the new one."))};
  }
  switch (state.phase) {
    case Phase::connectedDegraded: {
      // A missing message and one of only whitespace both end up empty here and give the fallback
      // words.
      const QString message = platform::trimWs(state.message.value_or(QString()));
      return {AppIcons::warning, rgba(AppThemeTokens::kAmber),
              message.isEmpty() ? zhOrEn(l10n, QStringLiteral("切换线路"), QStringLiteral("Switch line"))
                                : localizeVpnConnectCopy(l10n, message)};
    }
    case Phase::disconnecting:
      return {AppIcons::linkOff, AppThemeTokens::mutedText(),
              zhOrEn(l10n, QStringLiteral("正在断开…"), QStringLiteral("Disconnecting…"))};
    case Phase::failed:
      return {AppIcons::errorFilled, rgba(AppThemeTokens::kRed),
              platform::cutWithEllipsis(localizeDisplayStatusLine(l10n, state, now), kFailureCut)};
    case Phase::connected:
      // Safe test mode changes only the text; the icon and the green stay those of a normal
      // connection.
      return {AppIcons::checkCircle, rgba(AppThemeTokens::kGreen),
              lastConnectSafeMode ? localizeDisplayStatusLine(l10n, state, now)
                                  : zhOrEn(l10n, QStringLiteral("已连接"), QStringLiteral("Connected"))};
    case Phase::idle:
      return {AppIcons::linkOff, AppThemeTokens::mutedText(),
              zhOrEn(l10n, QStringLiteral("未连接 · 选择线路后点击连接"),
                     QStringLiteral("Not connected · Pick a line, then tap Connect"))};
    // The connecting phases are listed instead of using a default, so the compiler can warn when a
    // new phase is not handled. They share the return after the switch.
    case Phase::preparing:
    case Phase::requestingProfile:
    case Phase::profileReady:
    case Phase::connecting:
    case Phase::verifying:
      break;
  }
  return {AppIcons::sync, rgba(AppThemeTokens::kViolet), localizeDisplayStatusLine(l10n, state, now)};
}

HomeStatusLine::HomeStatusLine(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  // The icon and colour here are only a starting look; the first setView with a different view
  // replaces them and gives the card its border colour.
  icon_ = new IconLabel(AppIcons::linkOff, 20, AppThemeTokens::mutedText(), content);
  text_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, content);
  text_->setMaxLines(2);
  text_->setObjectName(QStringLiteral("homeStatusLine.text"));
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 1, Qt::AlignVCenter);
  card_ = new GlassCard(content, QMargins(16, 12, 16, 12), this);
  card_->setObjectName(QStringLiteral("homeStatusLine"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
}

void HomeStatusLine::setView(const StatusLineView& view) {
  // The default view has an invalid colour, so the first view from statusLineFor always differs
  // and is applied.
  if (view == view_) return;
  view_ = view;
  icon_->setGlyph(view.icon);
  icon_->setColour(view.colour);
  text_->setText(view.text);
  // The line's own colour at low opacity, so the border changes with the state.
  card_->setBorderColour(AppThemeTokens::withOpacity(view.colour, 22));
}

}  // namespace brisvale
