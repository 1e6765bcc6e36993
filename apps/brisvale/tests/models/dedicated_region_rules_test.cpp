// Region offers and ordering: visibility, the Mainland China modes, scores, duplicates, the
// featured list, continents and selection matching.

#include <gtest/gtest.h>

#include <limits>

#include "models/dedicated_region_keys.h"
#include "models/dedicated_region_rules.h"

namespace brisvale {
namespace {

using Mode = DedicatedCatalogOpeningMode;

// The defaults give a visible region open for purchase, so a case spells out just what departs
// from that.
DedicatedCatalogRegion region(QString country, QString code, Mode mode = Mode::autoPurchase, qint64 sortOrder = 0,
                              bool visible = true) {
  DedicatedCatalogRegion r;
  r.countryCode = std::move(country);
  r.regionCode = std::move(code);
  r.openingMode = mode;
  r.sortOrder = sortOrder;
  r.visibleToUsers = visible;
  return r;
}

// Comparing codes alone keeps the expected lists short while still checking their order.
QStringList codesOf(const QList<DedicatedCatalogRegion>& regions) {
  QStringList codes;
  for (const auto& r : regions) codes.append(r.regionCode);
  return codes;
}

// Both offers are on but there are no regions yet; each test adds lists or switches an offer off.
DedicatedCatalog readyCatalog() {
  DedicatedCatalog catalog;
  catalog.status = DedicatedCatalogAvailability::ready;
  catalog.internationalEnabled = true;
  catalog.domesticEnabled = true;
  return catalog;
}

TEST(DedicatedRegionRulesTest, Visibility) {
  // Mode and flag must both allow a region to show. A region that is coming soon is shown though
  // it cannot be bought yet, while an unknown mode is treated like a hidden one.
  EXPECT_TRUE(isDefensiveCatalogRegionVisible(region("JP", "jp", Mode::comingSoon)));
  EXPECT_FALSE(isDefensiveCatalogRegionVisible(region("JP", "jp", Mode::hidden)));
  EXPECT_FALSE(isDefensiveCatalogRegionVisible(region("JP", "jp", Mode::unknown)));
  EXPECT_FALSE(isDefensiveCatalogRegionVisible(region("JP", "jp", Mode::autoPurchase, 0, false)));

  // Visible regions only in the team list still make the international offer usable.
  DedicatedCatalog teamOnly = readyCatalog();
  teamOnly.teamRegions = {region("SG", "sg")};
  EXPECT_TRUE(useCatalogInternationalRegions(teamOnly));
  // The switch outweighs the regions: SG is still visible in the team list, but the offer is off.
  teamOnly.internationalEnabled = false;
  EXPECT_FALSE(useCatalogInternationalRegions(teamOnly));
  DedicatedCatalog hiddenOnly = readyCatalog();
  // A ready catalogue with the offer on is still not usable when its one region is hidden.
  hiddenOnly.personalRegions = {region("SG", "sg", Mode::hidden)};
  EXPECT_FALSE(useCatalogInternationalRegions(hiddenOnly));
}

TEST(DedicatedRegionRulesTest, MainlandModesCodesAndOrdering) {
  // CN-SH is visible here on purpose: with the offer off the mode is comingSoon and no codes are
  // listed, whatever the regions say.
  DedicatedCatalog comingSoon = readyCatalog();
  comingSoon.domesticEnabled = false;
  comingSoon.domesticIntentRegions = {region("CN", "CN-SH")};
  DedicatedCatalog withRegions = readyCatalog();
  // CN-XA is dropped as hidden, and the other two keep their catalogue order. They are not sorted
  // by score, or CN-SZ with autoPurchase would come before CN-WH.
  withRegions.domesticIntentRegions = {region("CN", "CN-WH", Mode::manualConfirm), region("CN", "CN-XA", Mode::hidden),
                                       region("CN", "CN-SZ")};
  DedicatedCatalog readyWithoutVisible = readyCatalog();
  readyWithoutVisible.domesticIntentRegions = {region("CN", "CN-XA", Mode::hidden)};

  struct Case {
    const char* name;
    DedicatedCatalog catalog;
    DomesticRegionDisplayMode mode;
    QStringList codes;
  };
  // The order counts, since the lists are compared element by element.
  const QStringList builtIn{"CN-GZ", "CN-SH", "CN-CD", "CN-BJ"};
  const Case cases[] = {
      {"ready, offer off", comingSoon, DomesticRegionDisplayMode::comingSoon, {}},
      {"ready with regions", withRegions, DomesticRegionDisplayMode::catalog, {"CN-WH", "CN-SZ"}},
      {"ready without visible regions", readyWithoutVisible, DomesticRegionDisplayMode::fallback, builtIn},
      {"empty", DedicatedCatalog::fallbackEmpty(), DomesticRegionDisplayMode::fallback, builtIn},
      {"unavailable", DedicatedCatalog::fallbackUnavailable(), DomesticRegionDisplayMode::fallback, builtIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveDomesticDisplayMode(c.catalog), c.mode);
    EXPECT_EQ(domesticIntentRegionCodes(c.catalog), c.codes);
    // Ties the two functions together: a code that is listed must also be open for ordering. For
    // the case with the offer off the list is empty and the loop does nothing.
    for (const QString& code : c.codes) {
      EXPECT_TRUE(canOpenDedicatedPlans(DedicatedRegionGroup::domestic, &c.catalog, code));
    }
    // CN-XA is hidden or absent in each of these catalogues, so it is refused, as is a domestic
    // request without a region.
    EXPECT_FALSE(canOpenDedicatedPlans(DedicatedRegionGroup::domestic, &c.catalog, QStringLiteral("CN-XA")));
    EXPECT_FALSE(canOpenDedicatedPlans(DedicatedRegionGroup::domestic, &c.catalog, std::nullopt));
  }
  // Without a catalogue the empty one counts: a built-in city with a trailing blank may be ordered.
  EXPECT_TRUE(canOpenDedicatedPlans(DedicatedRegionGroup::domestic, nullptr, QStringLiteral("cn-sh ")));
  // The catalogue does list CN-SH, but the offer is off, and that alone closes it.
  EXPECT_FALSE(canOpenDedicatedPlans(DedicatedRegionGroup::domestic, &comingSoon, QStringLiteral("CN-SH")));
  // Every other group opens, even without a region.
  EXPECT_TRUE(canOpenDedicatedPlans(DedicatedRegionGroup::international, &comingSoon, std::nullopt));
  EXPECT_TRUE(canOpenDedicatedPlans(std::nullopt, nullptr, std::nullopt));
}

TEST(DedicatedRegionRulesTest, PreferenceScore) {
  struct Case {
    DedicatedCatalogRegion region;
    qint64 score;
  };
  // A sort order of 2000 is past the 1000 points it is taken from, so that part is 0. The mode
  // adds nothing either, which leaves the price 2999 as the whole score.
  DedicatedCatalogRegion priced = region("US", "us-1", Mode::comingSoon, 2000);
  priced.pricingSummary = DedicatedCatalogPricingSummary{500, "USD", "", 2999};
  DedicatedCatalogRegion huge = region("US", "us", Mode::autoPurchase, -5);
  // The price alone is 10 short of the limit, so adding the points for mode and sort order would
  // overflow a signed 64-bit sum.
  huge.pricingSummary = DedicatedCatalogPricingSummary{0, "USD", "", std::numeric_limits<qint64>::max() - 10};
  // autoPurchase brings 1,000,000 points and manualConfirm 100, then come 1000 less the sort
  // order: jp-tokyo-1 has 100 + 995 = 1095. The blanks around the hidden jp-tokyo-1 do not earn it
  // the point for a code without a number.
  const Case cases[] = {
      {region("JP", "jp-tokyo-1", Mode::manualConfirm, 5), 1095},
      {region("JP", "jp-tokyo-2", Mode::autoPurchase, 9), 1'000'991},
      {region("JP", "jp-tokyo", Mode::autoPurchase, 9), 1'000'992},  // no number: one more point
      {region("JP", " jp-tokyo-1 ", Mode::hidden, -40), 1000},       // sort order clamped to 0
      {priced, 2999},                                                // from price not used
      {huge, std::numeric_limits<qint64>::max()},                    // held at the limit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalogRegionPreferenceScore(c.region), c.score) << c.region.regionCode.toStdString();
  }
}

TEST(DedicatedRegionRulesTest, DedupeKeepsTheBestPerKey) {
  const QList<DedicatedCatalogRegion> regions = {
      region("DE", "de-frankfurt-2", Mode::manualConfirm),  // DE|frankfurt, first seen here
      region("JP", "jp-tokyo-1", Mode::manualConfirm, 5),   // JP|tokyo
      region("JP", "jp-tokyo-2", Mode::autoPurchase, 9),    // wins JP|tokyo
      region("DE", "de-frankfurt-1", Mode::manualConfirm),  // equal score: the smaller code wins
      region("SG", "sg", Mode::manualConfirm, 990),
  };
  // The winners are ordered by score, not by where their key was first seen: jp-tokyo-2 has
  // 1,000,991, de-frankfurt-1 has 100 + 1000 = 1100, and sg has 100 + 10 + 1 = 111.
  EXPECT_EQ(codesOf(dedupeCatalogRegions(regions)), (QStringList{"jp-tokyo-2", "de-frankfurt-1", "sg"}));

  // Equal scores are ordered by sort order, then code.
  const QList<DedicatedCatalogRegion> ties = {
      region("US", "us-b-1", Mode::comingSoon, 0), region("GB", "gb-a-1", Mode::comingSoon, 0),
      region("FR", "fr-paris-1", Mode::autoPurchase, 1), region("NL", "nl-amsterdam-1", Mode::autoPurchase, 0)};
  // fr-paris-1 scores 1,000,999 and nl-amsterdam-1 1,001,000.
  EXPECT_EQ(codesOf(dedupeCatalogRegions(ties)), (QStringList{"nl-amsterdam-1", "fr-paris-1", "gb-a-1", "us-b-1"}));
}

TEST(DedicatedRegionRulesTest, FeaturedCountriesFirstThenBestAtMostTwelve) {
  QList<DedicatedCatalogRegion> places;
  // The codes run from fr-citya to fr-cityo with sort orders 0 to 14, so each scores one point
  // less than the one before. Twelve places reach index 11, the letter l.
  for (int i = 0; i < 15; ++i) {
    places.append(region("FR", QStringLiteral("fr-city%1").arg(QChar(u'a' + i)), Mode::autoPurchase, i));
  }
  const QList<DedicatedCatalogRegion> featured = buildFeaturedCatalogRegions(dedupeCatalogRegions(places));
  ASSERT_EQ(featured.size(), kMaxFeaturedRegions);
  EXPECT_EQ(featured.first().regionCode, "fr-citya");  // best score first
  EXPECT_EQ(featured.last().regionCode, "fr-cityl");

  // For the leading places country comes before score: hk-1 with 1000 and sg-1 with 500 stand
  // ahead of fr-paris with 1,001,001. Each featured country gets one such place, so jp-osaka goes
  // back among the rest with its 1101. The lower-case sg still counts as SG.
  const QList<DedicatedCatalogRegion> mixed = dedupeCatalogRegions({
      region("FR", "fr-paris", Mode::autoPurchase, 0),
      region("JP", "jp-osaka", Mode::manualConfirm),
      region("JP", "jp-tokyo", Mode::autoPurchase, 0),
      region("HK", "hk-1", Mode::comingSoon),
      region("sg", "sg-1", Mode::comingSoon, 500),
  });
  // HK, SG, JP in featured order (the best of JP), then the rest by score.
  EXPECT_EQ(codesOf(buildFeaturedCatalogRegions(mixed)),
            (QStringList{"hk-1", "sg-1", "jp-tokyo", "fr-paris", "jp-osaka"}));
}

TEST(DedicatedRegionRulesTest, Continents) {
  // Codes are trimmed and matched in either case. An empty code falls to Asia, so callers get a
  // group even without a country.
  const std::pair<const char*, DedicatedMarketRegionGroup> cases[] = {
      {"de", DedicatedMarketRegionGroup::europe},       {" GB ", DedicatedMarketRegionGroup::europe},
      {"US", DedicatedMarketRegionGroup::northAmerica}, {"PR", DedicatedMarketRegionGroup::northAmerica},
      {"BR", DedicatedMarketRegionGroup::southAmerica}, {"AU", DedicatedMarketRegionGroup::oceania},
      {"ZA", DedicatedMarketRegionGroup::africa},       {"HK", DedicatedMarketRegionGroup::asia},
      {"TR", DedicatedMarketRegionGroup::asia},         {"", DedicatedMarketRegionGroup::asia},
  };
  for (const auto& [code, group] : cases) EXPECT_EQ(marketGroupForCountryCode(code), group) << code;
}

TEST(DedicatedRegionRulesTest, SelectionMatching) {
  DedicatedCatalog catalog = readyCatalog();
  catalog.personalRegions = {region("JP", "jp-tokyo-2")};
  // The third field is the canonical key, which lets an item match a selected code that differs
  // from its own.
  const DedicatedRegionPickerItem tokyo{"jp-tokyo-2", "东京", "JP|tokyo", false, "JP", false};
  const DedicatedRegionPickerItem germany{"de-fra-1", "德国", "DE|fra", false, "DE", false};

  EXPECT_FALSE(catalogRegionSelectionMatches(&catalog, std::nullopt, tokyo));
  EXPECT_TRUE(catalogRegionSelectionMatches(&catalog, QStringLiteral("jp-tokyo-2"), tokyo));
  // A code chosen earlier that the catalogue now lists under another code of the same place.
  EXPECT_TRUE(catalogRegionSelectionMatches(&catalog, QStringLiteral("jp-tokyo-1"), tokyo));
  // Without a catalogue the key comes from the code alone: vultr-de-fra-3 loses its prefix and
  // number and becomes DE|fra, the key of the item.
  EXPECT_TRUE(catalogRegionSelectionMatches(nullptr, QStringLiteral("vultr-de-fra-3"), germany));
  // Same country, other city: JP|osaka is not JP|tokyo, so sharing JP is not enough.
  EXPECT_FALSE(catalogRegionSelectionMatches(&catalog, QStringLiteral("jp-osaka-1"), tokyo));
}

TEST(DedicatedRegionRulesTest, PickerItemFlagCountry) {
  // The item's own country is used first, then the leading part of the trimmed region code, in
  // capitals. A provider prefix is not removed here, so vultr-de-1 gives an empty string, not DE.
  const std::pair<DedicatedRegionPickerItem, const char*> cases[] = {
      {{"x", "", "", false, "JP", false}, "JP"},      {{" sg ", "", "", false, "", false}, "SG"},
      {{"cn-sh", "", "", false, "", false}, "CN"},    {{"de-fra-1", "", "", false, "", false}, "DE"},
      {{"vultr-de-1", "", "", false, "", false}, ""}, {{"", "", "", false, "", false}, ""},
  };
  for (const auto& [item, code] : cases) {
    EXPECT_EQ(resolvePickerItemCountryCode(item), code) << item.regionCode.toStdString();
  }
}

}  // namespace
}  // namespace brisvale
