/*
 * Checks the way from a locale tag to the text on screen: splitting tags, replacing old language
 * codes, resolving to a supported locale, looking up the texts, labelling the language setting and
 * choosing Qt's own catalogue. Resolving and looking up differ on purpose in these tests: a French
 * platform resolves to Chinese, but a direct lookup of French throws. A locale should therefore be
 * resolved before its texts are looked up.
 */
#include "l10n/app_localizations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "l10n/toolkit_translations.h"

namespace brisvale {
namespace {

AppLocale tag(const char* text) { return AppLocale::fromTag(QString::fromLatin1(text)); }

// Hyphen and underscore both separate, and case is normalised: "EN-us" gives en and US, "sr-latn"
// gives Latn. A part is recognised by its form, so "es-419" has a region and no script, and what
// follows the region in "de-DE-u-co-phonebk" is dropped.
TEST(AppLocale, TagsSplitIntoLanguageScriptAndRegion) {
  struct Case {
    const char* tag;
    const char* language;
    const char* script;
    const char* region;
  };
  const Case cases[] = {
      {"zh-Hant-TW", "zh", "Hant", "TW"},
      {"zh_CN", "zh", "", "CN"},
      {"en", "en", "", ""},
      {"EN-us", "en", "", "US"},
      {"es-419", "es", "", "419"},
      {"sr-latn", "sr", "Latn", ""},
      {"de-DE-u-co-phonebk", "de", "", "DE"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const AppLocale locale = tag(c.tag);
    EXPECT_EQ(locale.languageCode(), QLatin1String(c.language)) << c.tag;
    EXPECT_EQ(locale.scriptCode(), QLatin1String(c.script)) << c.tag;
    EXPECT_EQ(locale.countryCode(), QLatin1String(c.region)) << c.tag;
  }
  // The text form joins with underscores, so a hyphenated tag does not come back as it was
  // written.
  EXPECT_EQ(tag("zh-Hant-TW").toString(), QStringLiteral("zh_Hant_TW"));
}

// A code without a replacement comes back unchanged, be it a current one such as "he" or an
// unknown one such as "xx".
TEST(CanonicalLanguageCode, DeprecatedCodesMapToTheirPreferredValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"iw", "he"},   {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"aam", "aas"},
      {"yuu", "yug"}, {"he", "he"}, {"zh", "zh"}, {"en", "en"}, {"xx", "xx"},
  };
  for (const auto& [code, canonical] : cases) {
    EXPECT_EQ(canonicalLanguageCode(QString::fromLatin1(code)), QLatin1String(canonical)) << code;
  }
}

// Any Chinese gets Chinese, English gets English, anything else Chinese; a given choice wins.
TEST(ResolveAppLocale, TableOfPlatformLocales) {
  struct Case {
    const char* platform;
    const char* resolved;
    bool zh;
    const char* title;
  };
  const Case cases[] = {
      {"fr-FR", "zh", true, "Orvanta"},          {"en-GB", "en", false, "Tarnwick Global"},
      {"en-US", "en", false, "Tarnwick Global"}, {"zh-Hant-TW", "zh", true, "Orvanta"},
      {"zh-CN", "zh", true, "Orvanta"},          {"zh_HK", "zh", true, "Orvanta"},
      {"iw-IL", "zh", true, "Orvanta"},          {"he", "zh", true, "Orvanta"},
      {"ja-JP", "zh", true, "Orvanta"},          {"", "zh", true, "Orvanta"},
  };
  for (const Case& c : cases) {
    const AppLocale resolved = resolveAppLocale(std::nullopt, tag(c.platform));
    // The expected locale is built from the language alone, so equality also proves that script
    // and region are gone: en-GB must equal en, and zh-Hant-TW must equal zh.
    EXPECT_EQ(resolved, AppLocale(QString::fromLatin1(c.resolved))) << c.platform << ": language only";
    const auto localizations = lookupAppLocalizations(resolved);
    EXPECT_EQ(isZh(*localizations), c.zh) << c.platform;
    EXPECT_EQ(appTitle(*localizations), QLatin1String(c.title)) << c.platform;
  }
  // A choice is returned whole, region included, and is not cut to its language as a platform
  // locale is.
  const AppLocale chosen = tag("en-US");
  EXPECT_EQ(resolveAppLocale(chosen, tag("zh-CN")), chosen);
}

TEST(LookupAppLocalizations, ChineseAndEnglishTextsAndTheUnsupportedError) {
  // The lookup goes by language alone, so a Traditional Chinese tag gets the same zh texts and
  // en-AU gets the en ones.
  const auto zh = lookupAppLocalizations(tag("zh-Hant-TW"));
  EXPECT_EQ(zh->localeName(), QStringLiteral("zh"));
  EXPECT_EQ(zh->productTeamLine(), QStringLiteral("团队专属线路"));
  EXPECT_EQ(zh->productPersonalLine(), QStringLiteral("个人专属线路"));
  EXPECT_EQ(zh->commercePaymentRoundedAmountNote(), QStringLiteral("为避免部分付款，请按页面显示金额支付。"));
  const auto en = lookupAppLocalizations(tag("en-AU"));
  EXPECT_EQ(en->localeName(), QStringLiteral("en"));
  EXPECT_FALSE(isZh(*en));
  EXPECT_EQ(en->productTeamLine(), QStringLiteral("Team Line"));
  EXPECT_EQ(en->productPersonalLine(), QStringLiteral("Personal Line"));
  EXPECT_EQ(en->commercePaymentRoundedAmountNote(),
            QStringLiteral("To avoid partial payment, please send the exact amount shown."));
  EXPECT_EQ(zhOrEn(*zh, QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("中"));

  // Caught by hand to check the message too. Only its beginning is compared, and the locale
  // appears in its underscore form, fr_FR for the tag fr-FR.
  try {
    lookupAppLocalizations(tag("fr-FR"));
    FAIL() << "no error for French";
  } catch (const UnsupportedLocaleError& error) {
    EXPECT_TRUE(
        QString::fromUtf8(error.what())
            .startsWith(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"fr_FR\"")));
  }
  const AppLocalizationsDelegate& delegate = AppLocalizations::delegate();
  EXPECT_TRUE(delegate.isSupported(tag("zh-Hans-SG")));
  EXPECT_FALSE(delegate.isSupported(tag("iw")));
  EXPECT_FALSE(delegate.shouldReload());
}

// Only the label for no choice follows the language of the interface; a chosen language is shown
// under its own name in both. A choice other than English, here French, gets the Chinese label.
TEST(AppLanguageSubtitle, LabelsOfEachChoice) {
  const auto zh = lookupAppLocalizations(tag("zh"));
  const auto en = lookupAppLocalizations(tag("en"));
  EXPECT_EQ(appLanguageSubtitle(*zh, std::nullopt), QStringLiteral("跟随系统"));
  EXPECT_EQ(appLanguageSubtitle(*en, std::nullopt), QStringLiteral("Follow system"));
  EXPECT_EQ(appLanguageSubtitle(*zh, tag("en-US")), QStringLiteral("English"));
  EXPECT_EQ(appLanguageSubtitle(*en, tag("zh")), QStringLiteral("简体中文"));
  EXPECT_EQ(appLanguageSubtitle(*en, tag("fr")), QStringLiteral("简体中文"));
}

// A script outranks the region: zh-Hans-HK gets the Simplified catalogue, while zh-TW, with no
// script, is decided by its region. English needs no catalogue, since Qt's source texts are
// English.
TEST(ToolkitTranslations, QtsOwnTextsFollowTheLanguage) {
  EXPECT_EQ(ToolkitTranslations::catalogueFor(tag("zh")), QStringLiteral("qtbase_zh_CN"));
  EXPECT_EQ(ToolkitTranslations::catalogueFor(tag("zh-Hant")), QStringLiteral("qtbase_zh_TW"));
  EXPECT_EQ(ToolkitTranslations::catalogueFor(tag("zh-TW")), QStringLiteral("qtbase_zh_TW"));
  EXPECT_EQ(ToolkitTranslations::catalogueFor(tag("zh-Hans-HK")), QStringLiteral("qtbase_zh_CN"));
  EXPECT_TRUE(ToolkitTranslations::catalogueFor(tag("en-GB")).isEmpty());

  ToolkitTranslations translations;
  // Taken before a catalogue is installed, so the last check can show that applying English brings
  // back the very same text.
  const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
  translations.apply(tag("zh"));
  // The translated text below depends on the catalogue having been found and loaded, so the test
  // stops here if it was not.
  ASSERT_EQ(translations.installedCatalogue(), QStringLiteral("qtbase_zh_CN"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  translations.apply(tag("en"));
  EXPECT_TRUE(translations.installedCatalogue().isEmpty());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
}

}  // namespace
}  // namespace brisvale
