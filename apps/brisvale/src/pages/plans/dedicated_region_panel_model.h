#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/dedicated_region_rules.h"
#include "models/purchase_flow_args.h"

// What the region panels show, worked out from the catalogue, the language, the product kind
// and the owner's selected region code: texts, items and their selected and review marks. Pure;
// the panels build and update their widgets from it.
namespace brisvale {

// The country chips of the built-in international list, in order.
inline const QStringList kRecommendedRegionCodes{QStringLiteral("SG"), QStringLiteral("US"), QStringLiteral("DE"),
                                                 QStringLiteral("GB"), QStringLiteral("NL"), QStringLiteral("AU"),
                                                 QStringLiteral("CA")};
inline const QStringList kReviewRegionCodes{QStringLiteral("BR"), QStringLiteral("CL"), QStringLiteral("ES"),
                                            QStringLiteral("FR"), QStringLiteral("HK"), QStringLiteral("IN"),
                                            QStringLiteral("JP"), QStringLiteral("KR"), QStringLiteral("MX"),
                                            QStringLiteral("PL"), QStringLiteral("SE")};

// One featured card or list row.
struct RegionTileModel {
  DedicatedRegionPickerItem item;
  QString flag;  // the flag of resolvePickerItemCountryCode, "🌐" without a country
  bool selected = false;
  bool reviewMarked = false;  // it requires review, or it is a Mainland China item with a review label

  bool operator==(const RegionTileModel&) const = default;
};

// A continent section of the international list.
struct RegionSectionModel {
  DedicatedMarketRegionGroup group = DedicatedMarketRegionGroup::asia;
  QString emoji;
  QString title;
  QList<RegionTileModel> rows;

  bool operator==(const RegionSectionModel&) const = default;
};

// The Mainland China tab: the coming-soon card, or the review line over the city rows.
struct DomesticScopeModel {
  bool comingSoon = false;
  QString title;    // coming soon
  QString message;  // coming soon
  QString hint;     // above the rows
  QString reviewLabel;
  QList<RegionTileModel> rows;

  bool operator==(const DomesticScopeModel&) const = default;
};

// The International tab from the catalogue.
struct CatalogInternationalModel {
  QString featuredEmoji;  // "🔥"
  QString featuredTitle;
  QString featuredHint;  // under the grid
  QString reviewLabel;
  QList<RegionTileModel> featured;
  QList<RegionSectionModel> sections;
  std::optional<QString> reviewHint;  // at the end, when any item requires review

  bool operator==(const CatalogInternationalModel&) const = default;
};

// One chip of the built-in country list.
struct RegionChipModel {
  QString code;
  QString label;
  bool selected = false;
  bool review = false;

  bool operator==(const RegionChipModel&) const = default;
};

// The built-in country list (LocationRegionPanel): recommended chips, then the review chips
// behind a toggle.
struct LocationRegionModel {
  QString title;
  QString hint;
  QString moreLabel;
  QString reviewHint;
  QList<RegionChipModel> recommended;
  QList<RegionChipModel> review;

  bool operator==(const LocationRegionModel&) const = default;
};

struct ScopedRegionPanelModel {
  QString domesticTab;
  QString internationalTab;
  DomesticScopeModel domestic;
  // The International tab: from the catalogue when its grouped list is not empty, else the
  // built-in chips.
  std::optional<CatalogInternationalModel> catalogInternational;
  LocationRegionModel chips;

  bool operator==(const ScopedRegionPanelModel&) const = default;
};

// The emoji and title of a continent section ("🌏", "亚洲" / "Asia", ...).
QString continentEmoji(DedicatedMarketRegionGroup group);
QString continentTitle(DedicatedMarketRegionGroup group, const AppLocalizations& l10n);

// The chip list; a chip is selected when `selectedCode` equals its code exactly.
LocationRegionModel buildLocationRegionModel(const AppLocalizations& l10n, const QStringList& recommendedCodes,
                                             const QStringList& reviewCodes,
                                             const std::optional<QString>& selectedCode);

// Both tabs of the scoped panel. The Mainland China rows are selected by their exact region
// code; the International tab sees the selected code only when it is not a Mainland China code,
// and matches it by catalogRegionSelectionMatches (cards and rows) or exactly (chips).
ScopedRegionPanelModel buildScopedRegionPanelModel(const DedicatedCatalog& catalog, const AppLocalizations& l10n,
                                                   PurchaseProductKind kind,
                                                   const std::optional<QString>& selectedRegionCode);

}  // namespace brisvale
