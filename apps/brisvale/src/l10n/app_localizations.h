#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

#include "l10n/app_locale.h"

class QWidget;

namespace brisvale {

class AppLocalizationsDelegate;

// The active language. Screens choose each bilingual text inline: the Chinese text when the
// active object is an AppLocalizationsZh (isZh), the English one otherwise. Only three texts
// live here.
class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;

  // "en" or "zh".
  const QString& localeName() const { return localeName_; }

  virtual QString commercePaymentRoundedAmountNote() const = 0;
  virtual QString productTeamLine() const = 0;
  virtual QString productPersonalLine() const = 0;

  // The object of the nearest localisation scope above `context` (the root view provides one
  // for everything inside the window). A widget outside any scope is a programming error:
  // std::logic_error.
  static std::shared_ptr<const AppLocalizations> of(const QWidget* context);

  static const AppLocalizationsDelegate& delegate();
  // "en", then "zh".
  static const QList<AppLocale>& supportedLocales();

 protected:
  explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}

 private:
  QString localeName_;
};

class AppLocalizationsEn final : public AppLocalizations {
 public:
  AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
  QString commercePaymentRoundedAmountNote() const override;
  QString productTeamLine() const override;
  QString productPersonalLine() const override;
};

class AppLocalizationsZh final : public AppLocalizations {
 public:
  AppLocalizationsZh() : AppLocalizations(QStringLiteral("zh")) {}
  QString commercePaymentRoundedAmountNote() const override;
  QString productTeamLine() const override;
  QString productPersonalLine() const override;
};

// The inline language test.
bool isZh(const AppLocalizations& localizations);
inline QString zhOrEn(const AppLocalizations& localizations, const QString& zh, const QString& en) {
  return isZh(localizations) ? zh : en;
}

// The title the root gives the window: "Orvanta" under Chinese texts, "Tarnwick Global"
// otherwise.
QString appTitle(const AppLocalizations& localizations);

// A locale the localisations do not cover reached lookupAppLocalizations.
class UnsupportedLocaleError final : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// "en" -> a new AppLocalizationsEn, "zh" -> a new AppLocalizationsZh (any region or script),
// by canonical language code; any other throws UnsupportedLocaleError.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const AppLocale& locale);

// Tells which locales the localisations support and loads them; loaded texts are never
// reloaded.
class AppLocalizationsDelegate final {
 public:
  bool isSupported(const AppLocale& locale) const;
  // Completes at once (no asynchronous wait).
  std::shared_ptr<const AppLocalizations> load(const AppLocale& locale) const { return lookupAppLocalizations(locale); }
  bool shouldReload() const { return false; }
};

// The chosen locale unchanged; else the supported locale ("en", then "zh") whose canonical
// language code equals the platform's; else "zh".
AppLocale resolveAppLocale(const std::optional<AppLocale>& preferred, const AppLocale& platformLocale);

// The label of a language choice: "跟随系统" / "Follow system" for none (by the active
// language), "English" for English, "简体中文" for anything else.
QString appLanguageSubtitle(const AppLocalizations& localizations, const std::optional<AppLocale>& choice);
// The same with the language of the scope `context` lives in.
QString appLanguageSubtitle(const QWidget* context, const std::optional<AppLocale>& choice);

// What AppLocalizations::of looks for: a widget that provides the active language to the
// widgets inside it.
class LocalizationScope {
 public:
  virtual ~LocalizationScope() = default;
  virtual std::shared_ptr<const AppLocalizations> localizations() const = 0;
};

}  // namespace brisvale
