#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "l10n/app_localizations.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;

// The labels of the four tiles: locations, plans, help, account.
std::array<QString, 4> quickEntryLabels(const AppLocalizations& l10n);

struct QuickEntryActions {
  TapAction locations;
  TapAction plans;
  TapAction help;
  TapAction account;
};

// Four tappable tiles of equal width at the bottom of the home screen, each a cyan icon over
// a one-line label, keyed "bottom-tab-locations", "bottom-tab-plans", "bottom-tab-help" and
// "bottom-tab-account".
class QuickEntryRow final : public QWidget {
  Q_OBJECT

 public:
  explicit QuickEntryRow(QuickEntryActions actions, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(QuickEntryRow)

  void setLabels(const std::array<QString, 4>& labels);
  const std::array<QString, 4>& labels() const { return labels_; }

 private:
  std::array<QString, 4> labels_;
  std::array<ElidedLabel*, 4> texts_{};
};

}  // namespace brisvale
