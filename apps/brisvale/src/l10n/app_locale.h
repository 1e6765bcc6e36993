#pragma once

#include <QString>
#include <QStringView>

namespace brisvale {

// A locale as the language choice and the frame use it: a language code with an optional
// script and region. (QLocale cannot be language-only: QLocale("en") is en_US.)
class AppLocale final {
 public:
  AppLocale() = default;
  explicit AppLocale(QString languageCode, QString scriptCode = {}, QString countryCode = {});

  // A tag such as "zh-Hant-TW", "zh_CN", "en": the language, then a four-letter script and a
  // two-letter or three-digit region when present; other parts are ignored. Letters are
  // brought to their usual case ("zh", "Hant", "TW").
  static AppLocale fromTag(QStringView tag);

  const QString& languageCode() const { return languageCode_; }
  const QString& scriptCode() const { return scriptCode_; }
  const QString& countryCode() const { return countryCode_; }
  // "zh_Hant_TW", "en".
  QString toString() const;

  bool operator==(const AppLocale&) const = default;

 private:
  QString languageCode_;
  QString scriptCode_;
  QString countryCode_;
};

// The language code with a deprecated code replaced by its preferred value ("iw" -> "he",
// "in" -> "id", ...: the deprecated language subtags of the IANA registry); other codes as
// they are. Language comparisons compare these and ignore script and region.
QString canonicalLanguageCode(const QString& languageCode);
inline QString canonicalLanguageCode(const AppLocale& locale) { return canonicalLanguageCode(locale.languageCode()); }

// The system's display language (the first UI language), not its regional format.
AppLocale systemDisplayLocale();

}  // namespace brisvale
