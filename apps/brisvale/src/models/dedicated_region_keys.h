#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

#include "models/dedicated_catalog.h"

// Canonical keys of dedicated-catalogue regions: when two regions with provider-made codes
// (jp-tokyo-1, vultr-de-frankfurt-2) stand for the same place. A key is an upper-case country
// code ("JP"), a country code, "|" and a city key ("AU|sydney"), "HK", or, for a region without
// country code, its lower-case trimmed region code. Pure functions; "trimmed" is
// platform::trimWs, comparisons are by code unit.
namespace brisvale {

struct BuiltInDomesticCity {
  const char16_t* code;
  const char16_t* nameZh;
  const char16_t* nameEn;
};

// The Mainland China cities offered when the catalogue has none, in this order.
inline constexpr std::array<BuiltInDomesticCity, 4> kBuiltInDomesticCities{{
    {u"CN-GZ", u"广州", u"Guangzhou"},
    {u"CN-SH", u"上海", u"Shanghai"},
    {u"CN-CD", u"成都", u"Chengdu"},
    {u"CN-BJ", u"北京", u"Beijing"},
}};

// Label tests.
// The trimmed text is not empty and ends in white space followed by ASCII digits ("Tokyo 2").
bool isProviderCandidateRegionLabel(QStringView text);
// The trimmed text without such a trailing run, trimmed again.
QString stripProviderCandidateSuffix(QStringView text);
// Blank, a provider candidate label, or made only of ASCII letters and digits, white space,
// "-", "·", "," and ".".
bool isRawEnglishCatalogLabel(QStringView text);
// Not blank, no provider candidate label, and its lower-case form does not look like a region
// code (two letters, "-", then letters, digits and "-").
bool isUsableCatalogRegionLabel(QStringView text);
// Has a character in U+4E00..U+9FFF.
bool containsChineseText(QStringView text);

// Region codes.
// The trimmed upper-case code is "CN" or begins "CN-".
bool isDomesticDedicatedRegionCode(QStringView code);
// The trimmed lower-case code without its provider prefix ("ishost-", "vultr-", "do-",
// "digitalocean-", the first that fits); a code without one is returned as given.
QString stripProviderRegionCodePrefix(const QString& code);
// The city part of a code: prefix stripped, trimmed, lower-case, the first "-" segment (the
// country) and a trailing numeric segment dropped, the rest joined with "-". jp-tokyo-1 gives
// tokyo, vultr-us-los-angeles-3 los-angeles; sg-1 and de give none.
std::optional<QString> inferCityTokenFromRegionCode(const QString& code);

// Trimmed, lower-case, accents of 13 letters folded, runs of white space and "_" and then runs
// of "-" made one "-", then the merges: delhi -> delhi-ncr, mexico+city -> mexico-city,
// tel+aviv -> tel-aviv, sao+paulo -> sao-paulo.
QString normalizeCityKey(QStringView text);
// Whether the token names the whole country: one of the country's tokens ("uk" for GB) or the
// lower-case country code itself. An empty country code or token: whether the token is empty.
bool isRedundantCountryLevelCityToken(QStringView countryCode, QStringView token);
// The city part of a region's key; empty when the region names a whole country.
QString normalizeCatalogCityToken(const DedicatedCatalogRegion& region);
bool isCountryOnlyCatalogRegion(const DedicatedCatalogRegion& region);
QString catalogRegionCanonicalKey(const DedicatedCatalogRegion& region);
// The key of a bare code (labels and selection without a catalogue region): two letters give
// them upper-cased; sgp, kr, us, hk and hkg their country; a Hong Kong city token "HK";
// otherwise the first segment upper-cased, with "|" and the city key when the code has one.
QString catalogCanonicalKeyForRegionCode(const QString& code);

// The first region, in the personal, then the team, then the domestic-intent list, whose
// trimmed region code equals the trimmed code ignoring case, or whose trimmed country code does
// while its region code has no "-".
std::optional<DedicatedCatalogRegion> findCatalogRegion(const DedicatedCatalog& catalog, const QString& code);
// The found region's trimmed upper-case country code; empty without a catalogue or a match.
QString catalogCountryCodeForRegion(const DedicatedCatalog* catalog, const QString& code);

}  // namespace brisvale
