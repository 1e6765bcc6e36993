/*
 * Turns catalogue regions into the labelled items that the region panels show. The international
 * path drops what may not be shown, keeps one region per canonical key, takes out the featured
 * ones and spreads the rest over continent buckets, which become the sections. The Mainland China
 * path picks its source by the display mode instead and returns one flat list. Nothing is stored
 * between calls, so the same catalogue, language and kind give the same result.
 */
#include "pages/plans/dedicated_region_picker.h"

#include <QSet>

#include <algorithm>
#include <array>

#include "models/dedicated_region_keys.h"
#include "pages/plans/dedicated_region_labels.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::allMembers;
using platform::EnumNames;

namespace {

// Trimmed before upper-casing, so " sg " becomes "SG"; a blank code becomes an empty string and is
// passed on as such.
QString upperCountry(const DedicatedCatalogRegion& region) { return platform::trimWs(region.countryCode).toUpper(); }

}  // namespace

DedicatedCatalog resolveCatalogForRegions(const std::optional<CachedLoadState<DedicatedCatalog>>& state) {
  return state ? state->data() : DedicatedCatalog::fallbackEmpty();
}

DedicatedRegionPickerItem catalogRegionToPickerItem(const DedicatedCatalogRegion& region,
                                                    const AppLocalizations& l10n) {
  const bool review = region.openingMode == DedicatedCatalogOpeningMode::manualConfirm ||
                      region.openingMode == DedicatedCatalogOpeningMode::comingSoon;
  return DedicatedRegionPickerItem{region.regionCode,
                                   catalogRegionLabel(region, l10n),
                                   catalogRegionCanonicalKey(region),
                                   review,
                                   upperCountry(region),
                                   false};
}

DedicatedInternationalGroupedCatalog resolveInternationalDedicatedGroupedCatalog(const DedicatedCatalog& catalog,
                                                                                 const AppLocalizations& l10n,
                                                                                 PurchaseProductKind kind) {
  // An empty result here is what makes the International tab fall back to its built-in chips.
  if (!useCatalogInternationalRegions(catalog)) return {};
  const QList<DedicatedCatalogRegion>& source =
      kind == PurchaseProductKind::team ? catalog.teamRegions : catalog.personalRegions;
  QList<DedicatedCatalogRegion> candidates;
  // Filtering comes before the deduplication: otherwise a hidden region could be the one kept for
  // its key, and a visible region with the same key would be lost.
  for (const DedicatedCatalogRegion& region : source) {
    if (isDefensiveCatalogRegionVisible(region) && !isDomesticDedicatedRegionCode(region.regionCode)) {
      candidates.append(region);
    }
  }
  const QList<DedicatedCatalogRegion> deduplicated = dedupeCatalogRegions(candidates);
  const QList<DedicatedCatalogRegion> featured = buildFeaturedCatalogRegions(deduplicated);

  DedicatedInternationalGroupedCatalog grouped;
  // Featured regions are remembered by canonical key rather than by region code, the same identity
  // the deduplication uses, so a region shows either as a card or in a continent section.
  QSet<QString> featuredKeys;
  for (const DedicatedCatalogRegion& region : featured) {
    featuredKeys.insert(catalogRegionCanonicalKey(region));
    grouped.featured.append(catalogRegionToPickerItem(region, l10n));
  }
  // One bucket per continent, indexed by the enumerator's numeric value, so the enumerators must
  // run from 0 without gaps; a value outside that range would index past the array.
  std::array<QList<DedicatedCatalogRegion>, EnumNames<DedicatedMarketRegionGroup>::members.size()> byContinent;
  for (const DedicatedCatalogRegion& region : deduplicated) {
    if (featuredKeys.contains(catalogRegionCanonicalKey(region))) continue;
    byContinent[static_cast<std::size_t>(marketGroupForCountryCode(upperCountry(region)))].append(region);
  }
  for (const DedicatedMarketRegionGroup group : allMembers<DedicatedMarketRegionGroup>()) {
    QList<DedicatedCatalogRegion> regions = byContinent[static_cast<std::size_t>(group)];
    if (regions.isEmpty()) continue;
    // Higher scores go first, and the stable sort leaves equal scores in their deduplicated order:
    // scores 2, 5, 5 become 5, 5, 2 with the two fives in their former order.
    std::stable_sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) {
      return catalogRegionPreferenceScore(a) > catalogRegionPreferenceScore(b);
    });
    DedicatedMarketRegionSection section{group, {}};
    for (const DedicatedCatalogRegion& region : regions) section.items.append(catalogRegionToPickerItem(region, l10n));
    grouped.sections.append(std::move(section));
  }
  return grouped;
}

QList<DedicatedRegionPickerItem> resolveDomesticIntentRegions(const DedicatedCatalog& catalog,
                                                              const AppLocalizations& l10n) {
  QList<DedicatedRegionPickerItem> items;
  switch (resolveDomesticDisplayMode(catalog)) {
    case DomesticRegionDisplayMode::comingSoon:
      break;
    case DomesticRegionDisplayMode::fallback:
      for (const BuiltInDomesticCity& city : kBuiltInDomesticCities) {
        const QString code = QString::fromUtf16(city.code);
        // A built-in city has no catalogue region behind it, so its trimmed, upper-cased code
        // serves as the canonical key and the label is looked up by the code.
        items.append(DedicatedRegionPickerItem{code, domesticFallbackCityLabel(l10n, code),
                                               platform::trimWs(code).toUpper(), true, QStringLiteral("CN"), true});
      }
      break;
    case DomesticRegionDisplayMode::catalog: {
      QList<DedicatedCatalogRegion> regions;
      for (const DedicatedCatalogRegion& region : catalog.domesticIntentRegions) {
        if (isDefensiveCatalogRegionVisible(region)) regions.append(region);
      }
      // Here the lowest sortOrder goes first, unlike the score order of the continent sections.
      // Ties keep the catalogue's order: 20, 10, 10 becomes 10, 10, 20. Regions are not
      // deduplicated on this path, so two with the same key give two items.
      std::stable_sort(regions.begin(), regions.end(),
                       [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
      for (const DedicatedCatalogRegion& region : regions) {
        items.append(DedicatedRegionPickerItem{region.regionCode, catalogRegionLabel(region, l10n),
                                               catalogRegionCanonicalKey(region), true, upperCountry(region), true});
      }
      break;
    }
  }
  return items;
}

}  // namespace brisvale
