#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/dedicated_catalog.h"

// Which catalogue regions a user may pick and in which order: the offers, visibility, the
// preference score, duplicates by canonical key, the featured list and the continents, and
// whether a chosen region may be ordered. Pure functions over immutable values.
namespace brisvale {

// One row or card of a region picker.
struct DedicatedRegionPickerItem {
  QString regionCode;           // handed back when chosen, as the catalogue has it (untrimmed)
  QString label;                // display label
  QString canonicalKey;         // for selection matching
  bool requiresReview = false;  // manual confirm, coming soon, and every Mainland China item
  QString countryCode;          // trimmed, upper-case ("CN" for the built-in cities)
  bool isDomesticIntent = false;

  bool operator==(const DedicatedRegionPickerItem&) const = default;
};

struct DedicatedMarketRegionSection {
  DedicatedMarketRegionGroup group = DedicatedMarketRegionGroup::asia;
  QList<DedicatedRegionPickerItem> items;

  bool operator==(const DedicatedMarketRegionSection&) const = default;
};

// At most kMaxFeaturedRegions featured items and the continent sections in continent order,
// none empty.
struct DedicatedInternationalGroupedCatalog {
  QList<DedicatedRegionPickerItem> featured;
  QList<DedicatedMarketRegionSection> sections;

  bool isEmpty() const { return featured.isEmpty() && sections.isEmpty(); }

  bool operator==(const DedicatedInternationalGroupedCatalog&) const = default;
};

inline constexpr int kMaxFeaturedRegions = 12;

// Visible to users and opening neither `hidden` nor `unknown`.
bool isDefensiveCatalogRegionVisible(const DedicatedCatalogRegion& region);
// Ready, international offer on, and a visible region in the personal or the team list.
bool useCatalogInternationalRegions(const DedicatedCatalog& catalog);
// Ready, Mainland China offer on, and a visible domestic-intent region.
bool useCatalogDomesticIntentRegions(const DedicatedCatalog& catalog);
// Ready with the Mainland China offer off: comingSoon; the offer usable: catalog; otherwise
// (empty, unavailable, ready without visible regions) fallback, the four built-in cities.
DomesticRegionDisplayMode resolveDomesticDisplayMode(const DedicatedCatalog& catalog);
// The Mainland China codes that may be ordered, by that mode (none for comingSoon).
QList<QString> domesticIntentRegionCodes(const DedicatedCatalog& catalog);
// Any group but domestic (also none) may open the plans. Domestic needs a region code among
// domesticIntentRegionCodes (trimmed, lower-case); without a catalogue the empty one counts.
bool canOpenDedicatedPlans(std::optional<DedicatedRegionGroup> group, const DedicatedCatalog* catalog,
                           const std::optional<QString>& regionCode);

// The current price (with a pricing summary), 1,000,000 for automatic and 100 for manual
// opening, 1,000 minus the sort order clamped to 0..1,000, and 1 for a code without a trailing
// "-<digits>"; held at the 64-bit limits.
qint64 catalogRegionPreferenceScore(const DedicatedCatalogRegion& region);
// One region per canonical key (the higher score, on equal scores the smaller region code) at
// the position where the key was first seen, then sorted by score descending, sort order and
// region code ascending.
QList<DedicatedCatalogRegion> dedupeCatalogRegions(const QList<DedicatedCatalogRegion>& regions);
// The best region of each featured country (HK, SG, JP, US, GB, DE, AU, CA) in that order, then
// the other keys by score (equal scores keep their order), at most kMaxFeaturedRegions.
QList<DedicatedCatalogRegion> buildFeaturedCatalogRegions(const QList<DedicatedCatalogRegion>& deduplicated);
// The continent of a trimmed upper-case country code; every other code, and an empty one, asia.
DedicatedMarketRegionGroup marketGroupForCountryCode(const QString& code);

// Whether the item is the selected region: the exact code, or else the same canonical key (the
// catalogue region the code finds, else the bare code's key).
bool catalogRegionSelectionMatches(const DedicatedCatalog* catalog, const std::optional<QString>& selectedCode,
                                   const DedicatedRegionPickerItem& item);
// The two-letter code of the item's flag: its country code, a two-letter region code, "CN" for
// a "CN-" code, a two-character first segment; else empty.
QString resolvePickerItemCountryCode(const DedicatedRegionPickerItem& item);

}  // namespace brisvale
