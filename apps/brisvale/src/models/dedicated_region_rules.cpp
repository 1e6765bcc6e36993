/*
 * Decides which catalogue regions are shown, in what order, and which of them may lead to the
 * plans. Visibility and catalogue status choose between catalogue data, the built-in domestic
 * cities and a coming-soon state. A preference score picks one region per canonical key, and the
 * deduplicated list then feeds the featured selection. Picker items are matched to a selection by
 * those same keys, so a selected code still finds its item after deduplication kept a different
 * code.
 */
#include "models/dedicated_region_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

#include "models/dedicated_region_keys.h"
#include "platform/core/saturating.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

// The order matters: it is the order in which countries claim featured places.
constexpr std::array<const char16_t*, 8> kFeaturedCountries{u"HK", u"SG", u"JP", u"US", u"GB", u"DE", u"AU", u"CA"};

bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }

bool anyVisible(const QList<DedicatedCatalogRegion>& regions) {
  return std::any_of(regions.begin(), regions.end(), isDefensiveCatalogRegionVisible);
}

// "-" followed by ASCII digits at the end.
bool endsInNumberedSuffix(const QString& code) {
  // For "jp-tokyo-1" the scan stops just behind the last "-" and the answer is true; "tokyo1" has
  // no "-" there. The i > 0 test keeps an all-digit code from reading before its start.
  qsizetype i = code.size();
  while (i > 0 && code[i - 1] >= u'0' && code[i - 1] <= u'9') --i;
  return i < code.size() && i > 0 && code[i - 1] == u'-';
}

QString upperCountry(const DedicatedCatalogRegion& region) { return platform::trimWs(region.countryCode).toUpper(); }

// Best score first; equal scores keep their order.
QList<DedicatedCatalogRegion> byScore(QList<DedicatedCatalogRegion> regions) {
  // The stable sort lets the incoming order settle ties, so callers control which of two equal
  // regions comes first.
  std::stable_sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) {
    return catalogRegionPreferenceScore(a) > catalogRegionPreferenceScore(b);
  });
  return regions;
}

}  // namespace

bool isDefensiveCatalogRegionVisible(const DedicatedCatalogRegion& region) {
  // An opening mode of unknown hides the region even when its visibility flag is set.
  return region.visibleToUsers && region.openingMode != DedicatedCatalogOpeningMode::hidden &&
         region.openingMode != DedicatedCatalogOpeningMode::unknown;
}

bool useCatalogInternationalRegions(const DedicatedCatalog& catalog) {
  // One visible region in either list is enough; the other list may have none.
  return catalog.status == DedicatedCatalogAvailability::ready && catalog.internationalEnabled &&
         (anyVisible(catalog.personalRegions) || anyVisible(catalog.teamRegions));
}

bool useCatalogDomesticIntentRegions(const DedicatedCatalog& catalog) {
  return catalog.status == DedicatedCatalogAvailability::ready && catalog.domesticEnabled &&
         anyVisible(catalog.domesticIntentRegions);
}

DomesticRegionDisplayMode resolveDomesticDisplayMode(const DedicatedCatalog& catalog) {
  // Coming soon needs a ready catalogue that switches domestic off. A catalogue that is not ready,
  // or is enabled without a visible region, ends in the fallback.
  if (catalog.status == DedicatedCatalogAvailability::ready && !catalog.domesticEnabled) {
    return DomesticRegionDisplayMode::comingSoon;
  }
  return useCatalogDomesticIntentRegions(catalog) ? DomesticRegionDisplayMode::catalog
                                                  : DomesticRegionDisplayMode::fallback;
}

QList<QString> domesticIntentRegionCodes(const DedicatedCatalog& catalog) {
  QList<QString> codes;
  switch (resolveDomesticDisplayMode(catalog)) {
    // The list stays empty here, and canOpenDedicatedPlans relies on that to refuse domestic
    // plans.
    case DomesticRegionDisplayMode::comingSoon:
      break;
    case DomesticRegionDisplayMode::fallback:
      for (const BuiltInDomesticCity& city : kBuiltInDomesticCities) codes.append(QString::fromUtf16(city.code));
      break;
    case DomesticRegionDisplayMode::catalog:
      for (const DedicatedCatalogRegion& region : catalog.domesticIntentRegions) {
        // Codes are passed on as the catalogue writes them, so comparisons must trim and ignore
        // case.
        if (isDefensiveCatalogRegionVisible(region)) codes.append(region.regionCode);
      }
      break;
  }
  return codes;
}

bool canOpenDedicatedPlans(std::optional<DedicatedRegionGroup> group, const DedicatedCatalog* catalog,
                           const std::optional<QString>& regionCode) {
  // An absent group also differs from domestic, so it passes without a region check.
  if (group != DedicatedRegionGroup::domestic) return true;
  const QList<QString> codes =
      domesticIntentRegionCodes(catalog != nullptr ? *catalog : DedicatedCatalog::fallbackEmpty());
  // A domestic request needs a chosen region as well as a non-empty offer.
  if (codes.isEmpty() || !regionCode) return false;
  const QString wanted = platform::trimWs(*regionCode).toLower();
  return std::any_of(codes.begin(), codes.end(),
                     [&](const QString& code) { return platform::trimWs(code).toLower() == wanted; });
}

// The parts add up: price in cents, 1,000,000 for auto purchase or 100 for manual confirmation, up
// to 1000 for a low sort order, and 1 for a code without a number. At 900 cents, auto purchase and
// sort order 10, "jp-tokyo-1" scores 900 + 1,000,000 + 990 = 1,001,890 and "jp-tokyo" scores
// 1,001,891.
qint64 catalogRegionPreferenceScore(const DedicatedCatalogRegion& region) {
  qint64 score = region.pricingSummary ? region.pricingSummary->currentPriceCents : 0;
  if (region.openingMode == DedicatedCatalogOpeningMode::autoPurchase)
    score = platform::saturatingAdd(score, 1'000'000);
  if (region.openingMode == DedicatedCatalogOpeningMode::manualConfirm) score = platform::saturatingAdd(score, 100);
  // Clamping first keeps this term within 0 to 1000 and the subtraction from overflowing, however
  // extreme the sort order is.
  score = platform::saturatingAdd(score, 1000 - std::clamp<qint64>(region.sortOrder, 0, 1000));
  if (!endsInNumberedSuffix(platform::trimWs(region.regionCode))) score = platform::saturatingAdd(score, 1);
  return score;
}

QList<DedicatedCatalogRegion> dedupeCatalogRegions(const QList<DedicatedCatalogRegion>& regions) {
  QList<DedicatedCatalogRegion> kept;
  // Maps each key to its position in kept. The positions hold because kept only grows during the
  // loop and is sorted after the last lookup.
  QHash<QString, qsizetype> indexOfKey;
  for (const DedicatedCatalogRegion& region : regions) {
    const QString key = catalogRegionCanonicalKey(region);
    const auto found = indexOfKey.constFind(key);
    if (found == indexOfKey.constEnd()) {
      indexOfKey.insert(key, kept.size());
      kept.append(region);
      continue;
    }
    // The reference stays valid because nothing is appended while it is in use.
    DedicatedCatalogRegion& holder = kept[*found];
    const qint64 score = catalogRegionPreferenceScore(region);
    const qint64 held = catalogRegionPreferenceScore(holder);
    // The better region replaces the holder in place. On equal scores the smaller code wins, so
    // "jp-tokyo-1" beats "jp-tokyo-2" in either input order.
    if (score > held || (score == held && region.regionCode < holder.regionCode)) holder = region;
  }
  std::stable_sort(kept.begin(), kept.end(), [](const DedicatedCatalogRegion& a, const DedicatedCatalogRegion& b) {
    const qint64 sa = catalogRegionPreferenceScore(a);
    const qint64 sb = catalogRegionPreferenceScore(b);
    if (sa != sb) return sa > sb;
    // Still needed after the score, which treats sort orders of 1000 and above alike: 1500 and
    // 2000 both add 0 there.
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.regionCode < b.regionCode;
  });
  return kept;
}

// Works in two passes: first the best region of each featured country, in table order, then the
// remaining regions by score until the limit is reached. A second region of a featured country can
// therefore enter only in the second pass.
QList<DedicatedCatalogRegion> buildFeaturedCatalogRegions(const QList<DedicatedCatalogRegion>& deduplicated) {
  QList<DedicatedCatalogRegion> featured;
  QSet<QString> taken;
  const auto full = [&] { return featured.size() >= kMaxFeaturedRegions; };
  for (const char16_t* country : kFeaturedCountries) {
    if (full()) return featured;
    QList<DedicatedCatalogRegion> ofCountry;
    for (const DedicatedCatalogRegion& region : deduplicated) {
      if (upperCountry(region) == QStringView(country)) ofCountry.append(region);
    }
    if (ofCountry.isEmpty()) continue;
    const DedicatedCatalogRegion best = byScore(std::move(ofCountry)).first();
    const QString key = catalogRegionCanonicalKey(best);
    if (!taken.contains(key)) {
      taken.insert(key);
      featured.append(best);
    }
  }
  QList<DedicatedCatalogRegion> rest;
  for (const DedicatedCatalogRegion& region : deduplicated) {
    if (!taken.contains(catalogRegionCanonicalKey(region))) rest.append(region);
  }
  for (const DedicatedCatalogRegion& region : byScore(std::move(rest))) {
    if (full()) break;
    const QString key = catalogRegionCanonicalKey(region);
    // The earlier filter removed only keys taken in the first pass; this check also drops repeats
    // within the rest.
    if (taken.contains(key)) continue;
    taken.insert(key);
    featured.append(region);
  }
  return featured;
}

DedicatedMarketRegionGroup marketGroupForCountryCode(const QString& code) {
  // Built on the first call and shared by later ones.
  static const QHash<QString, DedicatedMarketRegionGroup> kGroups = [] {
    QHash<QString, DedicatedMarketRegionGroup> groups;
    const auto add = [&](DedicatedMarketRegionGroup group, std::initializer_list<const char*> codes) {
      for (const char* c : codes) groups.insert(QString::fromLatin1(c), group);
    };
    add(DedicatedMarketRegionGroup::europe,
        {"AL", "AD", "AT", "BY", "BE", "BA", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR",
         "HU", "IS", "IE", "IT", "LV", "LI", "LT", "LU", "MT", "MD", "MC", "ME", "NL", "MK", "NO", "PL",
         "PT", "RO", "RU", "SM", "RS", "SK", "SI", "ES", "SE", "CH", "UA", "GB", "VA", "XK"});
    add(DedicatedMarketRegionGroup::northAmerica,
        {"US", "CA", "MX", "GT", "BZ", "CR", "SV", "HN", "NI", "PA", "CU", "DO", "HT", "JM", "TT", "BB", "BS", "PR"});
    add(DedicatedMarketRegionGroup::southAmerica,
        {"AR", "BO", "BR", "CL", "CO", "EC", "GY", "PY", "PE", "SR", "UY", "VE"});
    add(DedicatedMarketRegionGroup::oceania, {"AU", "NZ", "FJ", "PG", "SB", "VU", "NC", "PF", "WS", "TO", "GU"});
    add(DedicatedMarketRegionGroup::africa,
        {"DZ", "AO", "BJ", "BW", "BF", "BI", "CV", "CM", "CF", "TD", "KM", "CG", "CD", "CI", "DJ", "EG", "GQ", "ER",
         "SZ", "ET", "GA", "GM", "GH", "GN", "GW", "KE", "LS", "LR", "LY", "MG", "MW", "ML", "MR", "MU", "MA", "MZ",
         "NA", "NE", "NG", "RW", "ST", "SN", "SC", "SL", "SO", "ZA", "SS", "SD", "TZ", "TG", "TN", "UG", "ZM", "ZW"});
    return groups;
  }();
  // Asia is the default, not a list: a blank or unlisted code lands there, so a country elsewhere
  // must be added above to be grouped correctly.
  return kGroups.value(platform::trimWs(code).toUpper(), DedicatedMarketRegionGroup::asia);
}

bool catalogRegionSelectionMatches(const DedicatedCatalog* catalog, const std::optional<QString>& selectedCode,
                                   const DedicatedRegionPickerItem& item) {
  if (!selectedCode) return false;
  if (*selectedCode == item.regionCode) return true;
  std::optional<DedicatedCatalogRegion> region;
  if (catalog != nullptr) region = findCatalogRegion(*catalog, *selectedCode);
  // The catalogue entry is preferred because it supplies country and city fields that the bare
  // code lacks. If "jp-tokyo-2" is selected and the item holds "jp-tokyo-1", both lead to
  // "JP|tokyo" and match.
  const QString key = region ? catalogRegionCanonicalKey(*region) : catalogCanonicalKeyForRegionCode(*selectedCode);
  return key == item.canonicalKey;
}

QString resolvePickerItemCountryCode(const DedicatedRegionPickerItem& item) {
  // A two-character country code is returned as it stands, without a change of case; the region
  // code is consulted only when this fails.
  if (item.countryCode.size() == 2) return item.countryCode;
  const QString code = platform::trimWs(item.regionCode).toUpper();
  if (code.size() == 2 && isAsciiUpper(code[0]) && isAsciiUpper(code[1])) return code;
  if (code.startsWith(u"CN-")) return QStringLiteral("CN");
  const QString first = code.section(u'-', 0, 0);
  // For "jp-tokyo-1" this yields "JP"; a first segment of another length gives no country.
  if (first.size() == 2) return first;
  return {};
}

}  // namespace brisvale
