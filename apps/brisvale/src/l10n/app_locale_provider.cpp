/*
 * Holds the user's language choice and derives from it, step by step, the frame's locale, its
 * language code and its texts. The choice starts empty and is filled from storage by a posted
 * task, unless the user has chosen in the meantime. Each derived provider watches the one before
 * it, so a new choice travels down the chain.
 */
#include "l10n/app_locale_provider.h"

#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "services/cache/preference_store_source.h"
#include "services/cache/stored_language_choice.h"

namespace brisvale {

std::optional<AppLocale> AppLocaleNotifier::build() {
  source_ = ref().read(preferenceStoreSourceProvider);
  // The flag is a member, so a repeated build() on the same notifier does not schedule a second
  // read. The current changes_ is captured by value here, which lets the task detect a choice made
  // before or during the read.
  if (!hydrationScheduled_) {
    hydrationScheduled_ = true;
    platform::Scheduler::instance().post([this, alive = lifetime(), source = source_, changes = changes_] {
      if (alive) {
        platform::spawn(_hydrateFromPrefs(source, changes), QStringLiteral("language choice hydration"));
      }
    });
  }
  return std::nullopt;
}

QCoro::Task<void> AppLocaleNotifier::_hydrateFromPrefs(PreferenceStoreSource* source, std::uint64_t changesBefore) {
  // Taken before the co_await because the notifier may be gone when the read resumes; alive is
  // then tested before changes_, a member, is touched.
  const auto alive = lifetime();
  const std::optional<QString> code = co_await StoredLanguageChoice(source).read();
  // A choice made since the read was scheduled wins over the stored one.
  if (!alive || changes_ != changesBefore) {
    co_return;
  }
  // An absent value equals neither literal, so the dereference below is reached only with a stored
  // code.
  if (code == QLatin1String("zh") || code == QLatin1String("en")) {
    setState(AppLocale(*code));
  }
}

QCoro::Task<void> AppLocaleNotifier::setLocale(AppLocale locale) {
  // Raised before the state changes and before the write is awaited, so a stored value still being
  // read can no longer replace this choice.
  ++changes_;
  setState(locale);
  co_await StoredLanguageChoice(source_).write(canonicalLanguageCode(locale));
}

QCoro::Task<void> AppLocaleNotifier::clearLocale() {
  ++changes_;
  setState(std::nullopt);
  co_await StoredLanguageChoice(source_).clear();
}

const platform::NotifierProvider<AppLocaleNotifier, std::optional<AppLocale>> appLocaleProvider{
    QStringLiteral("appLocaleProvider")};

const platform::Provider<PlatformLocaleReader> platformLocaleProvider{
    QStringLiteral("platformLocaleProvider"), [](platform::Ref&) { return PlatformLocaleReader(systemDisplayLocale); }};

const platform::Provider<AppLocale> activeAppLocaleProvider{
    QStringLiteral("activeAppLocaleProvider"), [](platform::Ref& ref) {
      const std::optional<AppLocale> chosen = ref.watch(appLocaleProvider);
      // Read rather than watched, and then called, so the platform's locale is asked for afresh on
      // each rebuild but does not trigger one itself.
      const AppLocale platformLocale = ref.read(platformLocaleProvider)();
      const AppLocale locale = resolveAppLocale(chosen, platformLocale);
      // A choice the texts do not cover (none can be made through the picker) falls back as
      // a platform locale would.
      return AppLocalizations::delegate().isSupported(locale) ? locale : resolveAppLocale(std::nullopt, locale);
    }};

const platform::Provider<QString> activeLanguageCodeProvider{
    QStringLiteral("activeLanguageCodeProvider"),
    [](platform::Ref& ref) { return canonicalLanguageCode(ref.watch(activeAppLocaleProvider)); }};

const platform::Provider<std::shared_ptr<const AppLocalizations>> appLocalizationsProvider{
    QStringLiteral("appLocalizationsProvider"), [](platform::Ref& ref) {
      return AppLocalizations::delegate().load(AppLocale(ref.watch(activeLanguageCodeProvider)));
    }};

}  // namespace brisvale
