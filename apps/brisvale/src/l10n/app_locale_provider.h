#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "platform/state/provider.h"

namespace brisvale {

class PreferenceStoreSource;

// The user's language choice: a locale, or none to follow the system's display language.
// Kept as the preference "app_locale_code" ("zh" or "en", the canonical language code;
// services/cache/stored_language_choice.h); an absent key means follow the system.
//
// On first use the choice is none, and the stored one is read on a later turn of the event
// loop (so the first frame may show the system language). A stored value other than exactly
// "zh" or "en" is ignored, and so is the stored value once setLocale or clearLocale has run.
class AppLocaleNotifier final : public platform::Notifier<std::optional<AppLocale>> {
 public:
  // The choice changes at once (the root rebuilds), then it is stored; a failure to store
  // reaches the caller and leaves the new choice in effect for this run.
  QCoro::Task<void> setLocale(AppLocale locale);
  QCoro::Task<void> clearLocale();

 protected:
  std::optional<AppLocale> build() override;

 private:
  QCoro::Task<void> _hydrateFromPrefs(PreferenceStoreSource* source, std::uint64_t changesBefore);

  PreferenceStoreSource* source_ = nullptr;
  bool hydrationScheduled_ = false;
  std::uint64_t changes_ = 0;
};

extern const platform::NotifierProvider<AppLocaleNotifier, std::optional<AppLocale>> appLocaleProvider;

// Reads the platform's current locale when called; by default the system's display language.
using PlatformLocaleReader = std::function<AppLocale()>;
extern const platform::Provider<PlatformLocaleReader> platformLocaleProvider;

// The locale of the frame: the choice, or resolveAppLocale of none and the platform locale
// (read again at every rebuild). Rebuilds when the choice changes.
extern const platform::Provider<AppLocale> activeAppLocaleProvider;

// The canonical language code of the frame's locale ("zh" or "en").
extern const platform::Provider<QString> activeLanguageCodeProvider;

// The localisations of the frame's language; a new object only when the language changes.
extern const platform::Provider<std::shared_ptr<const AppLocalizations>> appLocalizationsProvider;

}  // namespace brisvale
