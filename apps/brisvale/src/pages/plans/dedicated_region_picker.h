#pragma once

#include <QList>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/dedicated_region_rules.h"
#include "models/purchase_flow_args.h"
#include "services/cache/cached_load_state.h"

// The picker data of the region panels: the international regions as featured cards and
// continent sections, and the Mainland China cities, each as a labelled picker item. Pure; run
// again when the catalogue or the language changes.
namespace brisvale {

// The state's catalogue; the empty catalogue while there is none (loading, no state).
DedicatedCatalog resolveCatalogForRegions(const std::optional<CachedLoadState<DedicatedCatalog>>& state);

// Region code, catalogRegionLabel, canonical key, review for manual confirm and coming soon,
// trimmed upper-case country code; not a Mainland China item.
DedicatedRegionPickerItem catalogRegionToPickerItem(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);

// Empty while the catalogue's international offer is not usable. Otherwise the visible
// non-Mainland regions of the team list (team) or the personal list (otherwise), one per
// canonical key: the featured ones, and the rest by continent (asia, europe, northAmerica,
// southAmerica, oceania, africa; no empty section), best score first within a section.
DedicatedInternationalGroupedCatalog resolveInternationalDedicatedGroupedCatalog(const DedicatedCatalog& catalog,
                                                                                 const AppLocalizations& l10n,
                                                                                 PurchaseProductKind kind);

// The Mainland China items by the display mode: none (comingSoon), the four built-in cities
// (fallback), or the visible domestic-intent regions by sort order (catalog). Every item needs
// a review.
QList<DedicatedRegionPickerItem> resolveDomesticIntentRegions(const DedicatedCatalog& catalog,
                                                              const AppLocalizations& l10n);

}  // namespace brisvale
