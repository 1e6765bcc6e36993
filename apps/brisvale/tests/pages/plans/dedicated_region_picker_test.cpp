// The picker data of the region panels: the international grouping and the Mainland China items.

#include <gtest/gtest.h>

#include "pages/plans/dedicated_region_picker.h"

namespace brisvale {
namespace {

using Mode = DedicatedCatalogOpeningMode;

const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// Builds a visible region, automatic and with sort order 0 unless told otherwise. Labels are left
// empty, so the names in these tests come from the codes unless a test sets a label itself.
DedicatedCatalogRegion region(QString country, QString code, Mode mode = Mode::autoPurchase, qint64 sortOrder = 0) {
  DedicatedCatalogRegion r;
  r.countryCode = std::move(country);
  r.regionCode = std::move(code);
  r.openingMode = mode;
  r.sortOrder = sortOrder;
  r.visibleToUsers = true;
  return r;
}

// Both offers are switched on and the region lists are empty; a test adds its regions and turns
// off a switch where that is its subject.
DedicatedCatalog readyCatalog() {
  DedicatedCatalog catalog;
  catalog.status = DedicatedCatalogAvailability::ready;
  catalog.internationalEnabled = true;
  catalog.domesticEnabled = true;
  return catalog;
}

// Keeps the items' order, so the comparisons below check sorting and grouping together.
QStringList codesOf(const QList<DedicatedRegionPickerItem>& items) {
  QStringList codes;
  for (const auto& item : items) codes.append(item.regionCode);
  return codes;
}

TEST(DedicatedRegionPickerTest, InternationalFeaturedAndContinents) {
  DedicatedCatalog catalog = readyCatalog();
  catalog.personalRegions = {
      region("DE", "de-frankfurt-1", Mode::manualConfirm),
      region("BR", "br-sao-paulo-1", Mode::manualConfirm, 20),
      region("JP", "CN-SH"),                               // a Mainland code is never international
      region("JP", "jp-tokyo-1", Mode::manualConfirm, 5),  // loses to jp-tokyo-2
      region("JP", "jp-tokyo-2", Mode::autoPurchase, 9),
      region("HK", "hk-1", Mode::comingSoon),
      region("SG", "sg-hidden", Mode::hidden),
  };
  // Fifteen more places, none in a featured country.
  for (int i = 0; i < 15; ++i) {
    // The letters run from a to o: the first twelve places are in India, the last three in South
    // Africa. The sort order rises with the letter, so the expected ranking can be read from the
    // codes.
    catalog.personalRegions.append(
        region(i < 12 ? "IN" : "ZA", QStringLiteral("x-city%1").arg(QChar(u'a' + i)), Mode::autoPurchase, 100 + i));
  }
  const auto grouped = resolveInternationalDedicatedGroupedCatalog(catalog, kZh, PurchaseProductKind::personal);
  // Three featured countries plus x-citya to x-cityi make twelve. Six of the extra places and the
  // Brazilian region remain for the sections.
  ASSERT_EQ(grouped.featured.size(), kMaxFeaturedRegions);
  // HK, JP (its best), DE by the featured countries, then the best scores.
  EXPECT_EQ(codesOf(grouped.featured).mid(0, 4), (QStringList{"hk-1", "jp-tokyo-2", "de-frankfurt-1", "x-citya"}));
  EXPECT_EQ(grouped.featured[0].label, "香港");
  EXPECT_TRUE(grouped.featured[0].requiresReview);  // coming soon
  // The automatic Tokyo region wins over the one that needs confirmation, although that one has
  // the lower sort order, 5 against 9: the opening mode counts before the sort order.
  EXPECT_FALSE(grouped.featured[1].requiresReview);
  EXPECT_TRUE(grouped.featured[2].requiresReview);  // manual confirm
  // Country and city without the number, so "jp-tokyo-1" and "jp-tokyo-2" are the same place and
  // take a single card.
  EXPECT_EQ(grouped.featured[1].canonicalKey, "JP|tokyo");
  EXPECT_EQ(grouped.featured[1].countryCode, "JP");

  // The rest by continent, in continent order, best first, no empty section.
  ASSERT_EQ(grouped.sections.size(), 3);
  EXPECT_EQ(grouped.sections[0].group, DedicatedMarketRegionGroup::asia);
  EXPECT_EQ(codesOf(grouped.sections[0].items), (QStringList{"x-cityj", "x-cityk", "x-cityl"}));
  EXPECT_EQ(grouped.sections[1].group, DedicatedMarketRegionGroup::southAmerica);
  EXPECT_EQ(codesOf(grouped.sections[1].items), (QStringList{"br-sao-paulo-1"}));
  EXPECT_EQ(grouped.sections[2].group, DedicatedMarketRegionGroup::africa);
  EXPECT_EQ(codesOf(grouped.sections[2].items), (QStringList{"x-citym", "x-cityn", "x-cityo"}));
  EXPECT_EQ(grouped.sections[1].items[0].label, "巴西 · 圣保罗");
  const auto english = resolveInternationalDedicatedGroupedCatalog(catalog, kEn, PurchaseProductKind::personal);
  EXPECT_EQ(english.sections[1].items[0].label, "Sao Paulo, Brazil");
}

TEST(DedicatedRegionPickerTest, ListByProductKind) {
  DedicatedCatalog teamOnly = readyCatalog();
  teamOnly.teamRegions = {region("US", "us")};
  // The offer is usable, but a personal-line picker has nothing of its own.
  EXPECT_TRUE(resolveInternationalDedicatedGroupedCatalog(teamOnly, kEn, PurchaseProductKind::personal).isEmpty());
  // The team list does not serve shared lines either.
  EXPECT_TRUE(resolveInternationalDedicatedGroupedCatalog(teamOnly, kEn, PurchaseProductKind::shared).isEmpty());
  const auto team = resolveInternationalDedicatedGroupedCatalog(teamOnly, kEn, PurchaseProductKind::team);
  ASSERT_EQ(team.featured.size(), 1);
  // The code "us" names no city, so the label is the country alone.
  EXPECT_EQ(team.featured[0].label, "United States");

  // The switch outweighs the list: the team region is still there but is no longer offered.
  teamOnly.internationalEnabled = false;
  EXPECT_TRUE(resolveInternationalDedicatedGroupedCatalog(teamOnly, kEn, PurchaseProductKind::team).isEmpty());
}

TEST(DedicatedRegionPickerTest, MainlandItemsByMode) {
  const auto fallback = resolveDomesticIntentRegions(DedicatedCatalog::fallbackUnavailable(), kZh);
  EXPECT_EQ(codesOf(fallback), (QStringList{"CN-GZ", "CN-SH", "CN-CD", "CN-BJ"}));
  // Compares every field of the item. The canonical key of a Mainland city is its code, unlike the
  // country and city pair used for international places.
  EXPECT_EQ(fallback[1], (DedicatedRegionPickerItem{"CN-SH", "上海", "CN-SH", true, "CN", true}));
  EXPECT_EQ(resolveDomesticIntentRegions(DedicatedCatalog::fallbackEmpty(), kEn)[3].label, "Beijing");

  DedicatedCatalog catalog = readyCatalog();
  // Its sort order of 0 would put this region first, so its absence below shows that hidden
  // regions are filtered out.
  DedicatedCatalogRegion hidden = region("CN", "CN-XA", Mode::hidden, 0);
  // The lower-case country code is deliberate; the item must carry "CN". The label is set because
  // this city is not one of the four built-in ones, whereas Shanghai gets its name without a
  // label.
  DedicatedCatalogRegion wuhan = region("cn", "CN-WH", Mode::autoPurchase, 7);
  wuhan.labelZh = QStringLiteral("武汉");
  catalog.domesticIntentRegions = {region("CN", "CN-SZ", Mode::autoPurchase, 7), hidden, wuhan,
                                   region("CN", "CN-SH", Mode::manualConfirm, 1)};
  const auto items = resolveDomesticIntentRegions(catalog, kZh);
  EXPECT_EQ(codesOf(items), (QStringList{"CN-SH", "CN-SZ", "CN-WH"}));  // by sort order, ties kept
  EXPECT_EQ(items[0].label, "上海");
  EXPECT_TRUE(items[2].requiresReview);  // every Mainland item, automatic or not
  EXPECT_TRUE(items[2].isDomesticIntent);
  EXPECT_EQ(items[2].countryCode, "CN");

  // A Mainland offer switched off gives an empty list, in contrast to an unavailable catalogue,
  // which gives the four built-in cities.
  catalog.domesticEnabled = false;
  EXPECT_TRUE(resolveDomesticIntentRegions(catalog, kZh).isEmpty());
}

TEST(DedicatedRegionPickerTest, CatalogueOfAState) {
  // No load state at all is treated like an empty catalogue, so the callers have a catalogue to
  // work with in either case.
  EXPECT_EQ(resolveCatalogForRegions(std::nullopt), DedicatedCatalog::fallbackEmpty());
  const DedicatedCatalog ready = readyCatalog();
  // A state that holds a catalogue hands it over unchanged.
  EXPECT_EQ(resolveCatalogForRegions(CachedLoadState<DedicatedCatalog>(ready, true)), ready);
}

}  // namespace
}  // namespace brisvale
