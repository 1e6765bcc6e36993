#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "l10n/app_localizations.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class PlainLabel;
class StatusPillButton;

struct HomeHeaderView {
  QString title;  // "Orvanta" / "Tarnwick Global"
  QString tagline;
  QString accountLabel;
  std::optional<QString> warning;  // a failed account refresh, in amber

  bool operator==(const HomeHeaderView&) const = default;
};

HomeHeaderView homeHeaderViewFor(const AppLocalizations& l10n, const QString& accountLabel,
                                 const std::optional<QString>& warning);

// The top of the home screen: title, tagline and warning on the left; the account pill
// ("homeHeader.account") on the right, which runs its action.
class HomeHeader final : public QWidget {
  Q_OBJECT

 public:
  explicit HomeHeader(TapAction accountAction, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HomeHeader)

  void setView(const HomeHeaderView& view);
  const HomeHeaderView& view() const { return view_; }
  StatusPillButton& accountPill() const { return *pill_; }

 private:
  HomeHeaderView view_;
  PlainLabel* title_;
  ElidedLabel* tagline_;
  ElidedLabel* warning_;
  StatusPillButton* pill_;
};

}  // namespace brisvale
