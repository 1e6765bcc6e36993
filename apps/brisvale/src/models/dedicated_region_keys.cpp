/*
 * Reduces region codes and labels from different providers to canonical keys, so that regions of
 * the same place compare equal. A code loses its provider prefix, its country segment and its
 * trailing number; what remains is normalized into a city key and dropped if it merely names the
 * country. Catalogue regions take this path with their country code, city and labels as further
 * sources, while bare codes are keyed from their text alone. The label tests share the
 * numbered-suffix scan, and the catalogue lookups at the end work on codes, not on keys.
 */
#include "models/dedicated_region_keys.h"

#include <QHash>
#include <QStringList>

#include <initializer_list>

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isAsciiLetter(QChar c) { return isAsciiLower(c) || (c >= u'A' && c <= u'Z'); }

// Length of the trailing "white space, then digits" run of an already trimmed text; 0 when it
// has none.
qsizetype candidateSuffixLength(QStringView trimmed) {
  // The scan runs backwards, first over digits, then over white space. For "Tokyo 2" the digits
  // start at 6 and the white space at 5, so the result is 7 - 5 = 2.
  qsizetype i = trimmed.size();
  while (i > 0 && isAsciiDigit(trimmed[i - 1])) --i;
  const qsizetype digitsStart = i;
  if (digitsStart == trimmed.size()) return 0;
  while (i > 0 && platform::isWs(trimmed[i - 1].unicode())) --i;
  // Digits must be set off by white space: "Tokyo2" and a text of digits alone have no suffix.
  if (i == digitsStart) return 0;
  return trimmed.size() - i;
}

// Region codes that stand for a whole country and carry no city.
bool isCountryOnlyCode(const QString& lowerTrimmedCode) {
  // The argument must already be trimmed and lower-case, as the comparison is exact.
  return lowerTrimmedCode == u"sgp" || lowerTrimmedCode == u"jp" || lowerTrimmedCode == u"kr" ||
         lowerTrimmedCode == u"us";
}

// Names that repeat the country instead of naming a city. Keys are upper-case country codes; the
// tokens must be written as normalizeCityKey produces them, lower-case with "-" for spaces, or
// they will never match.
const QHash<QString, QStringList>& countryLevelTokens() {
  static const QHash<QString, QStringList> kTokens = {
      {QStringLiteral("AE"), {QStringLiteral("uae"), QStringLiteral("united-arab-emirates")}},
      {QStringLiteral("AR"), {QStringLiteral("argentina")}},
      {QStringLiteral("AT"), {QStringLiteral("austria")}},
      {QStringLiteral("AU"), {QStringLiteral("australia")}},
      {QStringLiteral("BE"), {QStringLiteral("belgium")}},
      {QStringLiteral("BR"), {QStringLiteral("brazil")}},
      {QStringLiteral("CA"), {QStringLiteral("canada")}},
      {QStringLiteral("CH"), {QStringLiteral("switzerland")}},
      {QStringLiteral("CL"), {QStringLiteral("chile")}},
      {QStringLiteral("CO"), {QStringLiteral("colombia")}},
      {QStringLiteral("CZ"), {QStringLiteral("czech-republic"), QStringLiteral("czechia")}},
      {QStringLiteral("DE"), {QStringLiteral("germany")}},
      {QStringLiteral("DK"), {QStringLiteral("denmark")}},
      {QStringLiteral("ES"), {QStringLiteral("spain")}},
      {QStringLiteral("FI"), {QStringLiteral("finland")}},
      {QStringLiteral("FR"), {QStringLiteral("france")}},
      {QStringLiteral("GB"), {QStringLiteral("united-kingdom"), QStringLiteral("uk"), QStringLiteral("great-britain")}},
      {QStringLiteral("HK"), {QStringLiteral("hong-kong"), QStringLiteral("hongkong")}},
      {QStringLiteral("HU"), {QStringLiteral("hungary")}},
      {QStringLiteral("ID"), {QStringLiteral("indonesia")}},
      {QStringLiteral("IE"), {QStringLiteral("ireland")}},
      {QStringLiteral("IL"), {QStringLiteral("israel")}},
      {QStringLiteral("IN"), {QStringLiteral("india")}},
      {QStringLiteral("IT"), {QStringLiteral("italy")}},
      {QStringLiteral("JP"), {QStringLiteral("japan")}},
      {QStringLiteral("KR"), {QStringLiteral("korea"), QStringLiteral("south-korea")}},
      {QStringLiteral("KZ"), {QStringLiteral("kazakhstan")}},
      {QStringLiteral("MX"), {QStringLiteral("mexico")}},
      {QStringLiteral("MY"), {QStringLiteral("malaysia")}},
      {QStringLiteral("NL"), {QStringLiteral("netherlands")}},
      {QStringLiteral("NO"), {QStringLiteral("norway")}},
      {QStringLiteral("NZ"), {QStringLiteral("new-zealand")}},
      {QStringLiteral("PE"), {QStringLiteral("peru")}},
      {QStringLiteral("PH"), {QStringLiteral("philippines")}},
      {QStringLiteral("PL"), {QStringLiteral("poland")}},
      {QStringLiteral("PT"), {QStringLiteral("portugal")}},
      {QStringLiteral("RO"), {QStringLiteral("romania")}},
      {QStringLiteral("RS"), {QStringLiteral("serbia")}},
      {QStringLiteral("SE"), {QStringLiteral("sweden")}},
      {QStringLiteral("SG"), {QStringLiteral("singapore")}},
      {QStringLiteral("TH"), {QStringLiteral("thailand")}},
      {QStringLiteral("TR"), {QStringLiteral("turkey")}},
      {QStringLiteral("TW"), {QStringLiteral("taiwan")}},
      {QStringLiteral("US"), {QStringLiteral("united-states"), QStringLiteral("usa"), QStringLiteral("us")}},
      {QStringLiteral("VN"), {QStringLiteral("vietnam")}},
      {QStringLiteral("ZA"), {QStringLiteral("south-africa")}},
  };
  return kTokens;
}

// Only lower-case letters are in the table, so the text must be lower-cased first. Each fold swaps
// one code unit for one, which leaves the length unchanged.
QString foldAccents(QString text) {
  static const std::initializer_list<std::pair<char16_t, char16_t>> kFolds = {
      {u'ã', u'a'}, {u'á', u'a'}, {u'à', u'a'}, {u'â', u'a'}, {u'é', u'e'}, {u'è', u'e'}, {u'ê', u'e'},
      {u'í', u'i'}, {u'ó', u'o'}, {u'ô', u'o'}, {u'ö', u'o'}, {u'ü', u'u'}, {u'ç', u'c'},
  };
  for (QChar& c : text) {
    for (const auto& [from, to] : kFolds) {
      if (c.unicode() == from) {
        c = QChar(to);
        break;
      }
    }
  }
  return text;
}

// Expects lower-case input; the caller converts it, so "JP-Tokyo" is recognized as a code too.
bool matchesRegionCodeShape(const QString& lower) {
  // ^[a-z]{2}-[a-z0-9-]+$
  if (lower.size() < 4 || !isAsciiLower(lower[0]) || !isAsciiLower(lower[1]) || lower[2] != u'-') return false;
  for (qsizetype i = 3; i < lower.size(); ++i) {
    const QChar c = lower[i];
    if (!isAsciiLower(c) && !isAsciiDigit(c) && c != u'-') return false;
  }
  return true;
}

bool sameIgnoringCase(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

}  // namespace

bool isProviderCandidateRegionLabel(QStringView text) {
  const QStringView trimmed = platform::trimWs(text);
  return !trimmed.isEmpty() && candidateSuffixLength(trimmed) > 0;
}

QString stripProviderCandidateSuffix(QStringView text) {
  const QStringView trimmed = platform::trimWs(text);
  // With no suffix the length is 0 and nothing is cut, so the result is just the trimmed text.
  return platform::trimWs(trimmed.chopped(candidateSuffixLength(trimmed))).toString();
}

bool isRawEnglishCatalogLabel(QStringView text) {
  const QStringView trimmed = platform::trimWs(text);
  // Numbered labels count as raw whatever their script, because this exit comes before the
  // character test.
  if (trimmed.isEmpty() || isProviderCandidateRegionLabel(trimmed)) return true;
  for (const QChar c : trimmed) {
    const bool allowed = isAsciiLetter(c) || isAsciiDigit(c) || platform::isWs(c.unicode()) || c == u'-' || c == u'·' ||
                         c == u',' || c == u'.';
    // One character outside the set is enough: an accented "São Paulo" is not raw, while "Sao
    // Paulo" is.
    if (!allowed) return false;
  }
  return true;
}

bool isUsableCatalogRegionLabel(QStringView text) {
  const QStringView trimmed = platform::trimWs(text);
  if (trimmed.isEmpty() || isProviderCandidateRegionLabel(trimmed)) return false;
  // The shape test rejects a code used as a label, such as "jp-tokyo-1", yet lets "Tokyo" through.
  return !matchesRegionCodeShape(trimmed.toString().toLower());
}

bool containsChineseText(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

bool isDomesticDedicatedRegionCode(QStringView code) {
  const QString upper = platform::trimWs(code).toString().toUpper();
  // The "-" is part of the prefix test, so a code such as "CNX" is not taken as domestic.
  return upper == u"CN" || upper.startsWith(u"CN-");
}

QString stripProviderRegionCodePrefix(const QString& code) {
  const QString lower = platform::trimWs(code).toLower();
  // At most one prefix is removed, and only at the start of the code.
  for (const char16_t* prefix : {u"ishost-", u"vultr-", u"do-", u"digitalocean-"}) {
    const QStringView p(prefix);
    if (lower.startsWith(p)) return lower.mid(p.size());
  }
  // Here the code keeps its case and outer white space, which is why callers trim and lower-case
  // the result again.
  return code;
}

std::optional<QString> inferCityTokenFromRegionCode(const QString& code) {
  const QString t = platform::trimWs(stripProviderRegionCodePrefix(code)).toLower();
  // Without a "-" there is no segment beyond the country, so the code cannot name a city.
  if (!t.contains(u'-')) return std::nullopt;
  QStringList segments = t.split(u'-');
  segments.removeFirst();
  // Only one numeric segment goes. "au-sydney-2" is split into au, sydney, 2; dropping the first
  // and last leaves "sydney".
  if (!segments.isEmpty() && platform::parseDecimalInt(segments.last())) segments.removeLast();
  const QString token = segments.join(u'-');
  // Reached by codes such as "jp-", whose only remaining segment is empty.
  if (token.isEmpty()) return std::nullopt;
  return token;
}

QString normalizeCityKey(QStringView text) {
  // Lower-casing has to come before folding, since the fold table lists no capitals.
  const QString folded = foldAccents(platform::trimWs(text).toString().toLower());
  QString key;
  key.reserve(folded.size());
  for (const QChar c : folded) {
    const bool separator = platform::isWs(c.unicode()) || c == u'_' || c == u'-';
    if (separator) {
      // A separator is written only if the key does not already end in one, so "new _ york"
      // becomes "new-york".
      if (!key.endsWith(u'-')) key.append(u'-');
    } else {
      key.append(c);
    }
  }
  // The merges look for substrings, so "new-delhi" and "delhi" share one key. They run after
  // separators and accents are settled, which lets "São Paulo" reach the last merge.
  if (key.contains(u"delhi")) return QStringLiteral("delhi-ncr");
  if (key.contains(u"mexico") && key.contains(u"city")) return QStringLiteral("mexico-city");
  if (key.contains(u"tel") && key.contains(u"aviv")) return QStringLiteral("tel-aviv");
  if (key.contains(u"sao") && key.contains(u"paulo")) return QStringLiteral("sao-paulo");
  return key;
}

bool isRedundantCountryLevelCityToken(QStringView countryCode, QStringView token) {
  const QString country = platform::trimWs(countryCode).toString();
  // An empty token is redundant for every country; with no country code, a non-empty token cannot
  // be judged and is kept.
  if (country.isEmpty() || token.isEmpty()) return token.isEmpty();
  const QString key = normalizeCityKey(token);
  // A country not in the table yields an empty list, leaving only the comparison with its own
  // code.
  return countryLevelTokens().value(country.toUpper()).contains(key) || key == country.toLower();
}

// Sources are tried in order of rank: fixed country rules, then the region code, then city,
// English label and Chinese label. The first source that yields a text decides, even when that
// text turns out to be redundant.
QString normalizeCatalogCityToken(const DedicatedCatalogRegion& region) {
  const QString country = platform::trimWs(region.countryCode).toUpper();
  if (country == u"HK") return {};
  // For these codes the city and labels are not consulted, so a city given there does not change
  // the key.
  if (isCountryOnlyCode(platform::trimWs(region.regionCode).toLower())) return {};
  if (const std::optional<QString> token = inferCityTokenFromRegionCode(region.regionCode)) {
    const QString key = normalizeCityKey(*token);
    // A redundant token ends the search. Code "de-germany-1" with country DE gives "germany",
    // hence an empty city, whatever the city field says.
    return isRedundantCountryLevelCityToken(region.countryCode, key) ? QString() : key;
  }
  for (const QString* text : {&region.city, &region.labelEn, &region.labelZh}) {
    const QString stripped = stripProviderCandidateSuffix(*text);
    // Numbered labels such as "Tokyo 2" are passed over entirely, not used in stripped form.
    if (stripped.isEmpty() || isProviderCandidateRegionLabel(*text)) continue;
    const QString key = normalizeCityKey(stripped);
    return isRedundantCountryLevelCityToken(region.countryCode, key) ? QString() : key;
  }
  return {};
}

bool isCountryOnlyCatalogRegion(const DedicatedCatalogRegion& region) {
  return normalizeCatalogCityToken(region).isEmpty();
}

// Codes "jp-tokyo-1" and "vultr-jp-tokyo-2", both with country JP, each give "JP|tokyo" and so
// count as one place.
QString catalogRegionCanonicalKey(const DedicatedCatalogRegion& region) {
  const QString country = platform::trimWs(region.countryCode).toUpper();
  // Without a country the whole region code is the key, number included, so numbered variants stay
  // separate.
  if (country.isEmpty()) return platform::trimWs(region.regionCode).toLower();
  if (country == u"HK") return country;
  const QString city = normalizeCatalogCityToken(region);
  return city.isEmpty() ? country : country + u'|' + city;
}

// Must stay in step with catalogRegionCanonicalKey, because selections compare the two kinds of
// key.
QString catalogCanonicalKeyForRegionCode(const QString& code) {
  const QString t = platform::trimWs(stripProviderRegionCodePrefix(code)).toLower();
  if (t.size() == 2 && isAsciiLower(t[0]) && isAsciiLower(t[1])) return t.toUpper();
  if (t == u"sgp") return QStringLiteral("SG");
  if (t == u"kr") return QStringLiteral("KR");
  if (t == u"us") return QStringLiteral("US");
  if (t == u"hk" || t == u"hkg") return QStringLiteral("HK");
  // The full code is passed because the helper strips the prefix itself.
  const std::optional<QString> token = inferCityTokenFromRegionCode(code);
  const QString cityKey = token ? normalizeCityKey(*token) : QString();
  // Catches Hong Kong filed under another first segment, such as "cn-hong-kong".
  if (cityKey == u"hong-kong") return QStringLiteral("HK");
  const QString first = t.section(u'-', 0, 0).toUpper();
  if (first == u"HK") return first;
  // For "vultr-de-frankfurt-2" the first segment is "DE" and the city "frankfurt", giving
  // "DE|frankfurt".
  return cityKey.isEmpty() ? first : first + u'|' + cityKey;
}

std::optional<DedicatedCatalogRegion> findCatalogRegion(const DedicatedCatalog& catalog, const QString& code) {
  const QString wanted = platform::trimWs(code);
  for (const QList<DedicatedCatalogRegion>* list :
       {&catalog.personalRegions, &catalog.teamRegions, &catalog.domesticIntentRegions}) {
    for (const DedicatedCatalogRegion& region : *list) {
      // Both tests run on a region before the next is looked at, so an earlier country match wins
      // over a later exact code match.
      if (sameIgnoringCase(platform::trimWs(region.regionCode), wanted)) return region;
      if (sameIgnoringCase(platform::trimWs(region.countryCode), wanted) && !region.regionCode.contains(u'-')) {
        return region;
      }
    }
  }
  return std::nullopt;
}

QString catalogCountryCodeForRegion(const DedicatedCatalog* catalog, const QString& code) {
  if (catalog == nullptr) return {};
  const std::optional<DedicatedCatalogRegion> region = findCatalogRegion(*catalog, code);
  // No match and a match with a blank country code both give an empty text.
  return region ? platform::trimWs(region->countryCode).toUpper() : QString();
}

}  // namespace brisvale
