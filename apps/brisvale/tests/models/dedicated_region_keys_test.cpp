// Canonical region keys: label tests, code helpers, city keys and the catalogue look-up.

#include <gtest/gtest.h>

#include <optional>

#include "models/dedicated_region_keys.h"

namespace brisvale {
namespace {

// City and labels default to empty, so a case names just the sources its key may be drawn from.
DedicatedCatalogRegion region(QString country, QString code, QString city = {}, QString labelEn = {},
                              QString labelZh = {}) {
  DedicatedCatalogRegion r;
  r.countryCode = std::move(country);
  r.regionCode = std::move(code);
  r.city = std::move(city);
  r.labelEn = std::move(labelEn);
  r.labelZh = std::move(labelZh);
  return r;
}

TEST(DedicatedRegionKeysTest, LabelTests) {
  struct Case {
    const char16_t* text;
    bool candidate;
    const char16_t* stripped;
    bool rawEnglish;
    bool usable;
  };
  const Case cases[] = {
      {u"Tokyo 2", true, u"Tokyo", true, false},
      {u"  Tokyo\t12  ", true, u"Tokyo", true, false},
      {u"东京\u30002", true, u"东京", true, false},  // an ideographic space counts as white space
      {u"Tokyo2", false, u"Tokyo2", true, true},
      {u"42", false, u"42", true, true},
      {u"", false, u"", true, false},
      {u"   ", false, u"", true, false},
      {u"jp-tokyo", false, u"jp-tokyo", true, false},  // looks like a region code
      {u"JP-Tokyo-1", false, u"JP-Tokyo-1", true, false},
      {u"São Paulo", false, u"São Paulo", false, true},
      {u"New York, US · 1.", false, u"New York, US · 1.", true, true},
      {u"日本 · 东京", false, u"日本 · 东京", false, true},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(isProviderCandidateRegionLabel(text), c.candidate);
    EXPECT_EQ(stripProviderCandidateSuffix(text), QString::fromUtf16(c.stripped));
    EXPECT_EQ(isRawEnglishCatalogLabel(text), c.rawEnglish);
    EXPECT_EQ(isUsableCatalogRegionLabel(text), c.usable);
  }
  // Kana alone does not count as Chinese text; it takes characters such as 东京.
  EXPECT_TRUE(containsChineseText(u"Tokyo 东京"));
  EXPECT_FALSE(containsChineseText(u"とうきょう"));
}

TEST(DedicatedRegionKeysTest, RegionCodeHelpers) {
  // The city is what remains once provider prefix, country and trailing number are gone:
  // vultr-us-los-angeles-3 loses vultr, us and 3 and leaves los-angeles. When nothing remains, as
  // with sg-1, there is no token rather than an empty one.
  const std::pair<const char*, std::optional<QString>> tokens[] = {
      {"jp-tokyo-1", "tokyo"},
      {"vultr-us-los-angeles-3", "los-angeles"},
      {" DO-DE-Frankfurt ", "frankfurt"},
      {"ishost-hk-hong-kong-2", "hong-kong"},
      {"sg-1", std::nullopt},
      {"de", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [code, token] : tokens) EXPECT_EQ(inferCityTokenFromRegionCode(code), token) << code;

  // Removing a prefix also trims the code and puts it in lower case, so the form of the result
  // depends on whether a prefix was found.
  EXPECT_EQ(stripProviderRegionCodePrefix(" Vultr-JP-Tokyo-1 "), "jp-tokyo-1");
  EXPECT_EQ(stripProviderRegionCodePrefix("digitalocean-sgp1"), "sgp1");
  EXPECT_EQ(stripProviderRegionCodePrefix(" JP-x "), " JP-x ");  // no prefix: as given

  // The code must be CN alone or begin with "CN-", after trimming and in either case. Thus cnx
  // fails for want of the hyphen, and jp-cn-1 because its cn is not in front.
  for (const char* code : {"CN", " cn-sh ", "CN-XX"})
    EXPECT_TRUE(isDomesticDedicatedRegionCode(QString::fromUtf8(code))) << code;
  for (const char* code : {"cnx", "HK", "", "jp-cn-1"})
    EXPECT_FALSE(isDomesticDedicatedRegionCode(QString::fromUtf8(code))) << code;
}

TEST(DedicatedRegionKeysTest, CityKeyNormalisation) {
  // Letters go to lower case, accents are dropped, and a run of blanks, underscores and hyphens
  // becomes one hyphen. Certain spellings are then merged into a shared key, as New Delhi into
  // delhi-ncr.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u" New  York ", u"new-york"},
      {u"los_angeles", u"los-angeles"},
      {u"a _ -b", u"a-b"},
      {u"_tokyo-", u"-tokyo-"},  // hyphens at the ends stay
      {u"Zürich", u"zurich"},
      {u"Ciudad de México", u"ciudad-de-mexico"},  // a merge needs both words
      {u"México City", u"mexico-city"},
      {u"New Delhi", u"delhi-ncr"},
      {u"Tel-Aviv Yafo", u"tel-aviv"},
      {u"São Paulo", u"sao-paulo"},
      {u"Besançon", u"besancon"},
  };
  for (const auto& [text, key] : cases) {
    EXPECT_EQ(normalizeCityKey(QString::fromUtf16(text)), QString::fromUtf16(key))
        << QString::fromUtf16(text).toStdString();
  }
  // Both sides are normalised before the comparison, so GB equals UK and US equals United States.
  // Two empty texts count as equal, but an empty country does not match a real token.
  EXPECT_TRUE(isRedundantCountryLevelCityToken(u" gb ", u"UK"));
  EXPECT_TRUE(isRedundantCountryLevelCityToken(u"US", u"United States"));
  EXPECT_TRUE(isRedundantCountryLevelCityToken(u"de", u"DE"));
  EXPECT_FALSE(isRedundantCountryLevelCityToken(u"US", u"new-york"));
  EXPECT_FALSE(isRedundantCountryLevelCityToken(u"", u"uk"));
  EXPECT_TRUE(isRedundantCountryLevelCityToken(u"", u""));
}

TEST(DedicatedRegionKeysTest, CanonicalKeysOfRegions) {
  struct Case {
    DedicatedCatalogRegion region;
    const char* key;
  };
  // A key is the country in capitals, followed by "|" and a city key when a city can be told apart
  // from the country. Hong Kong in hk and Singapore in SG add nothing, so the country stands
  // alone. A numbered label gives no city: JP with just "东京 2" stays JP. Without a country, the
  // trimmed lower-case region code is the key.
  const Case cases[] = {
      {region("AU", "vultr-au-sydney-2"), "AU|sydney"},
      {region("JP", "jp", {}, {}, "东京 2"), "JP"},
      {region("hk", "hk-hong-kong-1", "Hong Kong"), "HK"},
      {region("GB", "gb-uk-1"), "GB"},
      {region("US", "us-new-york", {}, "New York 2"), "US|new-york"},
      {region("MX", "mx-1", "México City"), "MX|mexico-city"},
      {region("JP", "jp-1", {}, "Tokyo 2", "东京"), "JP|东京"},  // a candidate label is passed over
      {region("SG", "sgp", "Singapore"), "SG"},
      {region("", " VULTR-X "), "vultr-x"},
      {region(" de ", "de-2", "Frankfurt am Main"), "DE|frankfurt-am-main"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalogRegionCanonicalKey(c.region), c.key) << c.region.regionCode.toStdString();
  }
  // The uk in gb-uk-1 merely repeats the country, so the region counts as having no city.
  EXPECT_TRUE(isCountryOnlyCatalogRegion(region("GB", "gb-uk-1")));
  EXPECT_FALSE(isCountryOnlyCatalogRegion(region("AU", "au-sydney")));
}

TEST(DedicatedRegionKeysTest, CanonicalKeysOfBareCodes) {
  // Here the code is the sole source. The three-letter forms HKG and sgp shrink to the two-letter
  // country, and xx-hong-kong-2 gives HK because the city outweighs the unknown country. Note that
  // gb-uk-1 keeps its uk, whereas the key of a full region with that code is plain GB.
  const std::pair<const char*, const char*> cases[] = {
      {"jp", "JP"},
      {" HKG ", "HK"},
      {"sgp", "SG"},
      {"vultr-kr", "KR"},
      {"us", "US"},
      {"de-frankfurt", "DE|frankfurt"},
      {"jp-osaka-1", "JP|osaka"},
      {"xx-hong-kong-2", "HK"},
      {"hk-central", "HK"},
      {"gb-uk-1", "GB|uk"},
      {"CN-SH", "CN|sh"},
      {"sg-1", "SG"},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(catalogCanonicalKeyForRegionCode(code), key) << code;
}

TEST(DedicatedRegionKeysTest, FindsRegionsInListOrder) {
  DedicatedCatalog catalog;
  catalog.personalRegions = {region("JP", "jp-tokyo-1"), region("SG", "sg")};
  catalog.teamRegions = {region("US", "us"), region("jp", "JP-Tokyo-2")};
  catalog.domesticIntentRegions = {region("CN", "CN-SH")};

  // Codes are compared trimmed and in either case across the personal, team and domestic lists,
  // and the region comes back with its own spelling.
  EXPECT_EQ(findCatalogRegion(catalog, " jp-tokyo-2 ")->regionCode, "JP-Tokyo-2");
  EXPECT_EQ(findCatalogRegion(catalog, "cn-sh")->regionCode, "CN-SH");
  // A country-code match counts only for a region code without "-": JP finds nothing here.
  EXPECT_FALSE(findCatalogRegion(catalog, "JP"));
  EXPECT_EQ(findCatalogRegion(catalog, "sg")->regionCode, "sg");
  // The region found has its country as "jp", yet the answer is in capitals. An unknown code or a
  // null catalogue gives an empty string.
  EXPECT_EQ(catalogCountryCodeForRegion(&catalog, "jp-tokyo-2"), "JP");
  EXPECT_EQ(catalogCountryCodeForRegion(&catalog, "de"), "");
  EXPECT_EQ(catalogCountryCodeForRegion(nullptr, "jp-tokyo-1"), "");

  // Both tests are made on a region before the next: the country match of the first region wins
  // over a code match further down.
  DedicatedCatalog order;
  // The code usa has no hyphen, so its country US may match the search for "us" although the codes
  // differ.
  order.personalRegions = {region("US", "usa"), region("XX", "us")};
  EXPECT_EQ(findCatalogRegion(order, "us")->regionCode, "usa");
}

}  // namespace
}  // namespace brisvale
