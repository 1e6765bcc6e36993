/*
 * Supplies the texts of the two languages and decides which language applies. A locale is first
 * resolved to a supported one and then looked up by canonical code to create its text object;
 * widgets find the active object by walking up their parents. The concrete type of that object,
 * not its locale name, tells the languages apart.
 */
#include "l10n/app_localizations.h"

#include <QWidget>

namespace brisvale {

QString AppLocalizationsEn::commercePaymentRoundedAmountNote() const {
  return QStringLiteral("To avoid partial payment, please send the exact amount shown.");
}
QString AppLocalizationsEn::productTeamLine() const { return QStringLiteral("Team Line"); }
QString AppLocalizationsEn::productPersonalLine() const { return QStringLiteral("Personal Line"); }

QString AppLocalizationsZh::commercePaymentRoundedAmountNote() const {
  return QStringLiteral("为避免部分付款，请按页面显示金额支付。");
}
QString AppLocalizationsZh::productTeamLine() const { return QStringLiteral("团队专属线路"); }
QString AppLocalizationsZh::productPersonalLine() const { return QStringLiteral("个人专属线路"); }

// The walk starts at the context widget itself, so a scope can be its own context. A null context
// skips the loop and ends in the exception.
std::shared_ptr<const AppLocalizations> AppLocalizations::of(const QWidget* context) {
  for (const QWidget* widget = context; widget != nullptr; widget = widget->parentWidget()) {
    // LocalizationScope is not a QWidget, so this is a cast across to a second base of the same
    // object and needs the dynamic type.
    if (const auto* scope = dynamic_cast<const LocalizationScope*>(widget)) {
      // A scope that has no texts yet is passed over, and the search goes on to the scopes further
      // out.
      if (auto localizations = scope->localizations()) {
        return localizations;
      }
    }
  }
  throw std::logic_error("AppLocalizations::of called outside a localisation scope");
}

const AppLocalizationsDelegate& AppLocalizations::delegate() {
  static const AppLocalizationsDelegate delegate;
  return delegate;
}

const QList<AppLocale>& AppLocalizations::supportedLocales() {
  static const QList<AppLocale> locales{AppLocale(QStringLiteral("en")), AppLocale(QStringLiteral("zh"))};
  return locales;
}

bool isZh(const AppLocalizations& localizations) {
  return dynamic_cast<const AppLocalizationsZh*>(&localizations) != nullptr;
}

QString appTitle(const AppLocalizations& localizations) {
  return isZh(localizations) ? QStringLiteral("Orvanta") : QStringLiteral("Tarnwick Global");
}

// Region and script play no part: "zh_TW" and "zh_CN" both give an AppLocalizationsZh. Each call
// creates a new object, so callers that want a shared one must keep it.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const AppLocale& locale) {
  const QString code = canonicalLanguageCode(locale);
  if (code == QLatin1String("en")) {
    return std::make_shared<AppLocalizationsEn>();
  }
  if (code == QLatin1String("zh")) {
    return std::make_shared<AppLocalizationsZh>();
  }
  throw UnsupportedLocaleError(
      QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". The generated "
                     "localisations do not cover this locale, which is a fault of their generation.")
          .arg(locale.toString())
          .toStdString());
}

// Accepts the same codes as lookupAppLocalizations; a language added to one must be added to the
// other, or load() throws for a locale reported as supported.
bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const {
  const QString code = canonicalLanguageCode(locale);
  return code == QLatin1String("en") || code == QLatin1String("zh");
}

// A preferred locale is returned without a support check, so it may still be one that
// lookupAppLocalizations rejects; activeAppLocaleProvider tests for that afterwards.
AppLocale resolveAppLocale(const std::optional<AppLocale>& preferred, const AppLocale& platformLocale) {
  if (preferred) {
    return *preferred;
  }
  const QString platformCode = canonicalLanguageCode(platformLocale);
  for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
    if (canonicalLanguageCode(supported) == platformCode) {
      // Only the language is kept: a platform locale "en_GB" gives "en", while "fr_FR" matches
      // nothing and ends at "zh" below.
      return AppLocale(supported.languageCode());
    }
  }
  return AppLocale(QStringLiteral("zh"));
}

QString appLanguageSubtitle(const AppLocalizations& localizations, const std::optional<AppLocale>& choice) {
  if (!choice) {
    return isZh(localizations) ? QStringLiteral("跟随系统") : QStringLiteral("Follow system");
  }
  // Compared by canonical code, so "en_US" is also labelled English.
  if (canonicalLanguageCode(*choice) == QLatin1String("en")) {
    return QStringLiteral("English");
  }
  return QStringLiteral("简体中文");
}

QString appLanguageSubtitle(const QWidget* context, const std::optional<AppLocale>& choice) {
  return appLanguageSubtitle(*AppLocalizations::of(context), choice);
}

}  // namespace brisvale
