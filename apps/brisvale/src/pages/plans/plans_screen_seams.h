#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "l10n/app_localizations.h"

class QWidget;

namespace brisvale {

// What the actions object of a plans screen needs of its page. The page gives its own
// (pageScreenSeams); tests give fakes that record and that say when the page is gone.
struct ScreenSeams {
  // A "still shown" test captured now: a flow takes one before its first wait and asks it after
  // every wait, before it touches anything.
  std::function<std::function<bool()>()> shownGuard;
  // The state changed: the page shows it (in place).
  std::function<void()> changed;
  // A snack bar on the window's overlay host, which outlives the page.
  std::function<void(const QString&)> showSnackBar;
  // The active language.
  std::function<std::shared_ptr<const AppLocalizations>()> localizations;
};

// The seams of a real page: ShownGuard, the root overlay host, AppLocalizations::of.
ScreenSeams pageScreenSeams(QWidget* page, std::function<void()> changed);

}  // namespace brisvale
