// Region labels in Chinese sales style and in English, for catalogue regions and bare codes.

#include <gtest/gtest.h>

#include "pages/plans/dedicated_region_labels.h"

namespace brisvale {
namespace {

const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// The members after the code default to empty strings, so a table row stops at the last field it
// needs. Order matters: in {"JP", "jp", "", "", "东京 2"} the fifth value is the Chinese label.
struct RegionFields {
  const char* country;
  const char* code;
  const char* city = "";
  const char* labelEn = "";
  const char* labelZh = "";
  const char* countryName = "";
};

// The literals hold Chinese and accented letters, hence fromUtf8. Catalogue fields not listed in
// the row keep their defaults.
DedicatedCatalogRegion regionOf(const RegionFields& fields) {
  DedicatedCatalogRegion r;
  r.countryCode = QString::fromUtf8(fields.country);
  r.regionCode = QString::fromUtf8(fields.code);
  r.city = QString::fromUtf8(fields.city);
  r.labelEn = QString::fromUtf8(fields.labelEn);
  r.labelZh = QString::fromUtf8(fields.labelZh);
  r.countryName = QString::fromUtf8(fields.countryName);
  return r;
}

TEST(DedicatedRegionLabelsTest, CatalogRegionLabelsTable) {
  struct Case {
    RegionFields region;
    const char* zh;
    const char* en;
  };
  // Without a label the city is read from the region code: "vultr-au-sydney-2" loses its first
  // word, country and number, and leaves Sydney. Chinese puts the country first, English the city.
  // The "lunar-base" row has no country code, so the country comes from its name and the city from
  // the last word: "Base, Luna" in English, but "Luna" in Chinese, where a Latin city is left out.
  const Case cases[] = {
      {{"AU", "vultr-au-sydney-2"}, "澳大利亚 · 悉尼", "Sydney, Australia"},
      {{"JP", "jp", "", "", "东京 2"}, "日本", "Japan"},  // a candidate Chinese label, a country-only code
      {{"HK", "hk-hong-kong-1", "", "Hong Kong 1"}, "香港", "Hong Kong"},
      {{"GB", "gb-uk-1"}, "英国", "United Kingdom"},  // uk names the country, not a city
      {{"US", "us-new-york", "", "New York 2"}, "美国 · 纽约", "New York, United States"},
      {{"MX", "mx-1", "México City"}, "墨西哥 · 墨西哥城", "México City, Mexico"},
      {{"CN", "CN-SH", "", "Pudong", "浦东"}, "上海", "Shanghai"},                          // the built-in city first
      {{"JP", "jp-tokyo-1", "", "Tokyo", "日本 · 东京"}, "日本 · 东京", "Tokyo"},           // complete labels shown
      {{"DE", "de-frankfurt-1", "", "法兰克福"}, "德国 · 法兰克福", "Frankfurt, Germany"},  // Chinese in English
      {{"SE", "se-gothenburg-1"}, "瑞典", "Gothenburg, Sweden"},  // no Latin city inside Chinese
      {{"KR", "kr", "", "", "韩国"}, "韩国", "South Korea"},
      {{"", "lunar-base", "", "", "", "Luna"}, "Luna", "Base, Luna"},
      {{"TH", "th-bangkok-1", "", "", "泰国 · 曼谷"}, "泰国 · 曼谷", "Bangkok, Thailand"},
  };
  for (const Case& c : cases) {
    const DedicatedCatalogRegion region = regionOf(c.region);
    SCOPED_TRACE(c.region.code);
    // The same region is labelled in both languages, so each row also shows how a label written
    // for one language affects the other.
    EXPECT_EQ(catalogRegionLabel(region, kZh), QString::fromUtf8(c.zh));
    EXPECT_EQ(catalogRegionLabel(region, kEn), QString::fromUtf8(c.en));
  }
}

TEST(DedicatedRegionLabelsTest, BareCodesWithoutCatalogue) {
  struct Case {
    const char* code;
    const char* zh;
    const char* en;
  };
  // The languages part ways for codes with a city: "de-frankfurt" has a Chinese sales label, while
  // English shows the code in capitals. A bare country code such as "jp" gets its name in both.
  // Spaces around " fr " and "cn-bj " do not matter, yet the unknown "cn-xx " keeps its own.
  const Case cases[] = {
      {"hkg", "香港", "HKG"},
      {"de-frankfurt", "德国 · 法兰克福", "DE-FRANKFURT"},
      {"jp-osaka-1", "JP-OSAKA-1", "JP-OSAKA-1"},  // key JP|osaka has no sales label
      {"jp", "日本", "Japan"},
      {" fr ", "法国", "France"},
      {"hong kong", "香港", "HONG KONG"},
      {"xx", "XX", "XX"},
      {"CN-SH", "上海", "Shanghai"},
      {"cn-bj ", "北京", "Beijing"},
      {"cn-xx ", "cn-xx ", "cn-xx "},  // an unknown Mainland code as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(dedicatedRegionDisplayLabel(kZh, QString::fromUtf8(c.code)), QString::fromUtf8(c.zh));
    EXPECT_EQ(dedicatedRegionDisplayLabel(kEn, QString::fromUtf8(c.code)), QString::fromUtf8(c.en));
  }
}

TEST(DedicatedRegionLabelsTest, BareCodesFindTheirCatalogueRegion) {
  DedicatedCatalog catalog;
  // One region in each list, so the lookups below show that both the personal and the team list
  // are searched.
  catalog.personalRegions = {regionOf({"JP", "jp-tokyo-2", "", "Tokyo 2"})};
  catalog.teamRegions = {regionOf({"sg", "sg", "", "Singapore"})};
  EXPECT_EQ(dedicatedRegionDisplayLabel(kZh, QStringLiteral("JP-TOKYO-2"), &catalog), QStringLiteral("日本 · 东京"));
  // The catalogue region supplies city and country, and the number in "Tokyo 2" is dropped.
  // Without a catalogue, the similar "jp-osaka-1" above is merely put in capitals.
  EXPECT_EQ(dedicatedRegionDisplayLabel(kEn, QStringLiteral("jp-tokyo-2"), &catalog), QStringLiteral("Tokyo, Japan"));
  // Letter case is ignored in the lookup. City and country have the same name here, and it is
  // shown once.
  EXPECT_EQ(dedicatedRegionDisplayLabel(kEn, QStringLiteral("SG"), &catalog), QStringLiteral("Singapore"));
  // In neither list, so the label falls back to the country name, as it does without a catalogue.
  EXPECT_EQ(dedicatedRegionDisplayLabel(kEn, QStringLiteral("de"), &catalog), QStringLiteral("Germany"));
}

TEST(DedicatedRegionLabelsTest, CityHelpers) {
  // Hyphens and runs of spaces both separate words: "  los-ANGELES  x " splits into three, each
  // given one capital.
  EXPECT_EQ(titleCaseCityWords(QStringLiteral("  los-ANGELES  x ")), QStringLiteral("Los Angeles X"));
  EXPECT_EQ(catalogCityLocalizedName(kZh, QStringLiteral("New York 3")), QStringLiteral("纽约"));
  // An unknown city gives an empty string instead of the Latin name, in line with the Gothenburg
  // row above, whose Chinese label is the country alone.
  EXPECT_EQ(catalogCityLocalizedName(kZh, QStringLiteral("Gothenburg")), QString());
  EXPECT_EQ(catalogCityLocalizedName(kZh, QStringLiteral("曼谷")), QStringLiteral("曼谷"));
  EXPECT_EQ(catalogCityLocalizedName(kEn, QStringLiteral("new york 3")), QStringLiteral("New York"));
  // The Chinese label wins over both the city field and the English label. With no labels, as in
  // the next check, the city field is used without its number.
  EXPECT_EQ(resolveCatalogCityName(regionOf({"JP", "jp-1", "Tokyo 2", "Tokyo Bay 3", "东京"})), QStringLiteral("东京"));
  EXPECT_EQ(resolveCatalogCityName(regionOf({"JP", "jp-1", "Tokyo 2"})), QStringLiteral("Tokyo"));

  // The four built-in cities in both languages.
  const std::tuple<const char*, const char*, const char*> cities[] = {{"CN-GZ", "广州", "Guangzhou"},
                                                                      {"cn-sh", "上海", "Shanghai"},
                                                                      {" CN-CD", "成都", "Chengdu"},
                                                                      {"CN-BJ", "北京", "Beijing"}};
  // The codes vary in case and one has a leading space, so the lookup has to normalise them first.
  for (const auto& [code, zh, en] : cities) {
    EXPECT_EQ(domesticFallbackCityLabel(kZh, QString::fromUtf8(code)), QString::fromUtf8(zh));
    EXPECT_EQ(domesticFallbackCityLabel(kEn, QString::fromUtf8(code)), QString::fromUtf8(en));
  }
}

TEST(DedicatedRegionLabelsTest, FlagEmoji) {
  // Each letter becomes the regional indicator at U+1F1E6 plus its place from A: U is 20, giving
  // U+1F1FA, and S is 18, giving U+1F1F8.
  EXPECT_EQ(countryCodeFlagEmoji(QStringLiteral(" us ")), QString::fromUcs4(U"\U0001F1FA\U0001F1F8"));
  // Both symbols lie outside the 16-bit range and take two UTF-16 units each, so two letters give
  // a size of 4.
  EXPECT_EQ(countryCodeFlagEmoji(QStringLiteral(" us ")).size(), 4);
  EXPECT_EQ(countryCodeFlagEmoji(QStringLiteral("jp")), QString::fromUcs4(U"\U0001F1EF\U0001F1F5"));
  // Anything that does not trim to a two-letter code, here three letters or nothing, gets the
  // globe.
  EXPECT_EQ(countryCodeFlagEmoji(QStringLiteral("usa")), QStringLiteral("🌐"));
  EXPECT_EQ(countryCodeFlagEmoji(QString()), QStringLiteral("🌐"));
}

}  // namespace
}  // namespace brisvale
