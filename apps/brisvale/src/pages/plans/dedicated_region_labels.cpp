/*
 * Picks the text for a region in steps, from the most specific source to the most general. A bare
 * code enters at dedicatedRegionDisplayLabel, which hands a catalogue hit to catalogRegionLabel;
 * under Chinese that goes on to buildCatalogSalesRegionLabel, otherwise it tries the backend's
 * English label. Both paths can end in buildCatalogRegionFriendlyLabel, which composes city and
 * country itself. An empty string from a helper means there is no name here and the next source is
 * tried. The lookup tables are constants, so no call depends on an earlier one.
 */
#include "pages/plans/dedicated_region_labels.h"

#include <QHash>
#include <QStringList>

#include <optional>

#include "l10n/country_names.h"
#include "models/dedicated_region_keys.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

// The same separator stands inside the labels of salesLabelForKey, so composed and tabled labels
// look alike; isCompleteZhSalesLabel takes its dot as the sign of a finished label.
const QString kMiddleDot = QStringLiteral(" · ");

// Chinese names of city keys, looked up under Chinese texts only.
const QHash<QString, QString>& chineseCityNames() {
  // Keys are lower-case with hyphens for blanks, the form catalogCityLocalizedName makes: "Mexico
  // City" is looked up as "mexico-city". A key added in another spelling would not be found.
  static const QHash<QString, QString> kNames = {
      {QStringLiteral("sydney"), QStringLiteral("悉尼")},
      {QStringLiteral("melbourne"), QStringLiteral("墨尔本")},
      {QStringLiteral("sao-paulo"), QStringLiteral("圣保罗")},
      {QStringLiteral("toronto"), QStringLiteral("多伦多")},
      {QStringLiteral("santiago"), QStringLiteral("圣地亚哥")},
      {QStringLiteral("frankfurt"), QStringLiteral("法兰克福")},
      {QStringLiteral("madrid"), QStringLiteral("马德里")},
      {QStringLiteral("paris"), QStringLiteral("巴黎")},
      {QStringLiteral("london"), QStringLiteral("伦敦")},
      {QStringLiteral("manchester"), QStringLiteral("曼彻斯特")},
      {QStringLiteral("tel-aviv"), QStringLiteral("特拉维夫")},
      {QStringLiteral("bangalore"), QStringLiteral("班加罗尔")},
      {QStringLiteral("delhi-ncr"), QStringLiteral("德里")},
      {QStringLiteral("mumbai"), QStringLiteral("孟买")},
      {QStringLiteral("mexico-city"), QStringLiteral("墨西哥城")},
      {QStringLiteral("amsterdam"), QStringLiteral("阿姆斯特丹")},
      {QStringLiteral("warsaw"), QStringLiteral("华沙")},
      {QStringLiteral("stockholm"), QStringLiteral("斯德哥尔摩")},
      {QStringLiteral("johannesburg"), QStringLiteral("约翰内斯堡")},
      {QStringLiteral("singapore"), QStringLiteral("新加坡")},
      {QStringLiteral("tokyo"), QStringLiteral("东京")},
      {QStringLiteral("seoul"), QStringLiteral("首尔")},
      {QStringLiteral("los-angeles"), QStringLiteral("洛杉矶")},
      {QStringLiteral("new-york"), QStringLiteral("纽约")},
      {QStringLiteral("hong-kong"), QStringLiteral("香港")},
  };
  return kNames;
}

// Chinese sales labels by canonical key.
QString salesLabelForKey(const QString& key) {
  // Keys are a country code alone or country, "|" and city, and must match what
  // catalogRegionCanonicalKey and catalogCanonicalKeyForRegionCode return. HK is entered in both
  // forms, so it resolves with or without a city.
  static const QHash<QString, QString> kLabels = {
      {QStringLiteral("AU|sydney"), QStringLiteral("澳大利亚 · 悉尼")},
      {QStringLiteral("AU|melbourne"), QStringLiteral("澳大利亚 · 墨尔本")},
      {QStringLiteral("BR|sao-paulo"), QStringLiteral("巴西 · 圣保罗")},
      {QStringLiteral("CA|toronto"), QStringLiteral("加拿大 · 多伦多")},
      {QStringLiteral("CL|santiago"), QStringLiteral("智利 · 圣地亚哥")},
      {QStringLiteral("DE|frankfurt"), QStringLiteral("德国 · 法兰克福")},
      {QStringLiteral("ES|madrid"), QStringLiteral("西班牙 · 马德里")},
      {QStringLiteral("FR|paris"), QStringLiteral("法国 · 巴黎")},
      {QStringLiteral("GB|london"), QStringLiteral("英国 · 伦敦")},
      {QStringLiteral("GB|manchester"), QStringLiteral("英国 · 曼彻斯特")},
      {QStringLiteral("IL|tel-aviv"), QStringLiteral("以色列 · 特拉维夫")},
      {QStringLiteral("IN|bangalore"), QStringLiteral("印度 · 班加罗尔")},
      {QStringLiteral("IN|delhi-ncr"), QStringLiteral("印度 · 德里")},
      {QStringLiteral("IN|mumbai"), QStringLiteral("印度 · 孟买")},
      {QStringLiteral("JP"), QStringLiteral("日本")},
      {QStringLiteral("KR"), QStringLiteral("韩国")},
      {QStringLiteral("MX|mexico-city"), QStringLiteral("墨西哥 · 墨西哥城")},
      {QStringLiteral("NL|amsterdam"), QStringLiteral("荷兰 · 阿姆斯特丹")},
      {QStringLiteral("PL|warsaw"), QStringLiteral("波兰 · 华沙")},
      {QStringLiteral("SE|stockholm"), QStringLiteral("瑞典 · 斯德哥尔摩")},
      {QStringLiteral("SG"), QStringLiteral("新加坡")},
      {QStringLiteral("HK|hong-kong"), QStringLiteral("香港")},
      {QStringLiteral("HK"), QStringLiteral("香港")},
      {QStringLiteral("US"), QStringLiteral("美国")},
      {QStringLiteral("ZA|johannesburg"), QStringLiteral("南非 · 约翰内斯堡")},
  };
  // An unknown key gives an empty string, which the label builders test for before they go on to
  // the next source.
  return kLabels.value(key);
}

// The built-in city name of a domestic code, when it has one (a name that differs from the code).
std::optional<QString> builtInCityLabel(const AppLocalizations& l10n, const QString& code) {
  if (!isDomesticDedicatedRegionCode(code)) return std::nullopt;
  const QString label = domesticFallbackCityLabel(l10n, code);
  // domesticFallbackCityLabel hands back its input on a miss, so equality means no name was found
  // and the caller goes on to the region's other texts.
  if (label == code) return std::nullopt;
  return label;
}

// The comparisons with u"HK" and the two-letter size test rely on this form: " hk " becomes "HK".
QString upperCountry(const DedicatedCatalogRegion& region) { return platform::trimWs(region.countryCode).toUpper(); }

// A fixed Chinese localisation, so that isCompleteZhSalesLabel compares with the Chinese country
// name whichever language is active.
const AppLocalizations& chinese() {
  static const AppLocalizationsZh kZh;
  return kZh;
}

}  // namespace

QString domesticFallbackCityLabel(const AppLocalizations& l10n, const QString& code) {
  const QString key = platform::trimWs(code).toUpper();
  for (const BuiltInDomesticCity& city : kBuiltInDomesticCities) {
    if (key == QStringView(city.code)) return QString::fromUtf16(isZh(l10n) ? city.nameZh : city.nameEn);
  }
  // Returns the text as passed, not the trimmed upper-case key; builtInCityLabel detects a miss by
  // comparing the two.
  return code;
}

QString titleCaseCityWords(const QString& text) {
  QStringList words;
  QString word;
  const auto flush = [&] {
    // Repeated or leading separators reach this point with an empty word; skipping it keeps double
    // blanks out of the result.
    if (word.isEmpty()) return;
    words.append(word.left(1).toUpper() + word.mid(1).toLower());
    word.clear();
  };
  for (const QChar c : text) {
    if (platform::isWs(c.unicode()) || c == u'-') {
      flush();
    } else {
      word.append(c);
    }
  }
  // The last word has no separator after it, so it is added here: "new-york CITY" gives "New",
  // "York" and then "City".
  flush();
  return words.join(u' ');
}

QString catalogCityLocalizedName(const AppLocalizations& l10n, const QString& text) {
  const QString stripped = stripProviderCandidateSuffix(text);
  if (stripped.isEmpty()) return {};
  if (isZh(l10n)) {
    const QString key = stripped.toLower().replace(u' ', u'-');
    if (const auto found = chineseCityNames().constFind(key); found != chineseCityNames().constEnd()) return *found;
    // The empty result makes buildCatalogRegionFriendlyLabel show the country alone. A Latin name
    // is given up after the table has missed, so "Sydney" still becomes 悉尼.
    if (isRawEnglishCatalogLabel(stripped)) return {};
  }
  // Chinese text missing from the table also comes here; its characters have no case, so only its
  // blanks and hyphens can change.
  return titleCaseCityWords(stripped);
}

QString resolveCatalogCityName(const DedicatedCatalogRegion& region) {
  if (const std::optional<QString> token = inferCityTokenFromRegionCode(region.regionCode)) {
    return titleCaseCityWords(QString(*token).replace(u'-', u' '));
  }
  const QString* const texts[] = {&region.city, &region.labelEn, &region.labelZh};
  // The first pass skips candidate names, so a proper name in a later field wins over a candidate
  // name in an earlier one. The check reads the raw text because stripping takes away the suffix.
  for (const QString* text : texts) {
    const QString stripped = stripProviderCandidateSuffix(*text);
    if (!stripped.isEmpty() && !isProviderCandidateRegionLabel(*text)) return stripped;
  }
  // With no proper name in the three fields, the first text that is not empty after stripping is
  // used, so the region still gets a city.
  for (const QString* text : texts) {
    const QString stripped = stripProviderCandidateSuffix(*text);
    if (!stripped.isEmpty()) return stripped;
  }
  return {};
}

QString resolveCatalogCountryName(const DedicatedCatalogRegion& region, const AppLocalizations& l10n) {
  const QString country = upperCountry(region);
  // A two-letter code gives a name in the user's language. The backend's country name below is
  // used in whatever language it came, so it is the second choice.
  if (country.size() == 2) return countryDisplayName(l10n, country);
  const QString stripped = stripProviderCandidateSuffix(region.countryName);
  if (!stripped.isEmpty() && !isProviderCandidateRegionLabel(region.countryName)) return stripped;
  return {};
}

QString catalogCountryOnlySalesLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n) {
  // Unlike resolveCatalogCountryName, this takes a code of any length and does not turn to the
  // backend's country name.
  const QString country = upperCountry(region);
  return country.isEmpty() ? QString() : countryDisplayName(l10n, country);
}

bool isCompleteZhSalesLabel(const DedicatedCatalogRegion& region, const AppLocalizations&) {
  const QString z = platform::trimWs(region.labelZh);
  if (!isUsableCatalogRegionLabel(z) || isRawEnglishCatalogLabel(z)) return false;
  // A dot means that country and city are both there. Hong Kong needs no country before it, so a
  // usable Chinese label passes without one.
  if (upperCountry(region) == u"HK" || z.contains(u'·')) return true;
  // A label without a dot can still equal the table's: 日本 passes for key JP, while 悉尼 for
  // AU|sydney differs from 澳大利亚 · 悉尼 and goes on to the country-only test.
  if (z == salesLabelForKey(catalogRegionCanonicalKey(region))) return true;
  if (!isCountryOnlyCatalogRegion(region)) return false;
  return z == catalogCountryOnlySalesLabel(region, chinese());
}

// Composes the label from its parts when no ready text serves. The result is empty when neither a
// city nor a country can be resolved.
QString buildCatalogRegionFriendlyLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n) {
  if (const auto city = builtInCityLabel(l10n, region.regionCode)) return *city;
  const bool zh = isZh(l10n);
  if (upperCountry(region) == u"HK") return zh ? QStringLiteral("香港") : QStringLiteral("Hong Kong");
  if (zh && isCompleteZhSalesLabel(region, l10n)) return platform::trimWs(region.labelZh);
  if (isCountryOnlyCatalogRegion(region)) {
    const QString name = resolveCatalogCountryName(region, l10n);
    if (!name.isEmpty()) return name;
  }

  const std::optional<QString> token = inferCityTokenFromRegionCode(region.regionCode);
  const QString cityText = token ? QString(*token).replace(u'-', u' ') : resolveCatalogCityName(region);
  QString city = catalogCityLocalizedName(l10n, cityText);
  const QString country = resolveCatalogCountryName(region, l10n);
  // The test reads cityText, not the localised city, because the key is made from the untranslated
  // name. Clearing the city makes the next line return the country alone.
  if (zh && isRedundantCountryLevelCityToken(region.countryCode, normalizeCityKey(cityText))) city.clear();

  if (city.isEmpty()) return country;
  // Equal names collapse into one: "Singapore", not "Singapore, Singapore".
  if (country.isEmpty() || city == country) return city;
  // City "sydney" with country AU leaves here as 澳大利亚 · 悉尼 and from the next line as "Sydney,
  // Australia".
  if (zh) return isRawEnglishCatalogLabel(city) ? country : country + kMiddleDot + city;
  return city + QStringLiteral(", ") + country;
}

QString buildCatalogSalesRegionLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n) {
  if (const auto city = builtInCityLabel(l10n, region.regionCode)) return *city;
  if (isZh(l10n)) {
    if (upperCountry(region) == u"HK") return QStringLiteral("香港");
    // A complete backend label comes before the table, so the backend's wording wins for a place
    // that salesLabelForKey also knows.
    if (isCompleteZhSalesLabel(region, l10n)) return platform::trimWs(region.labelZh);
    if (isCountryOnlyCatalogRegion(region)) {
      const QString name = catalogCountryOnlySalesLabel(region, l10n);
      if (!name.isEmpty()) return name;
    }
    const QString sales = salesLabelForKey(catalogRegionCanonicalKey(region));
    if (!sales.isEmpty()) return sales;
  }
  return buildCatalogRegionFriendlyLabel(region, l10n);
}

QString catalogRegionLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n) {
  if (const auto city = builtInCityLabel(l10n, region.regionCode)) return *city;
  if (isZh(l10n)) return buildCatalogSalesRegionLabel(region, l10n);
  const QString english = platform::trimWs(region.labelEn);
  // An English label that holds Chinese characters is passed over, and the label is built from
  // country and city instead.
  if (isUsableCatalogRegionLabel(english) && !containsChineseText(english)) return english;
  if (isCountryOnlyCatalogRegion(region)) {
    const QString name = resolveCatalogCountryName(region, l10n);
    if (!name.isEmpty()) return name;
  }
  return buildCatalogRegionFriendlyLabel(region, l10n);
}

QString dedicatedRegionDisplayLabel(const AppLocalizations& l10n, const QString& code,
                                    const DedicatedCatalog* catalog) {
  if (catalog != nullptr) {
    // A code the catalogue does not hold falls through to the bare-code rules, as if no catalogue
    // had been passed.
    if (const auto region = findCatalogRegion(*catalog, code)) return catalogRegionLabel(*region, l10n);
  }
  if (isDomesticDedicatedRegionCode(code)) return domesticFallbackCityLabel(l10n, code);
  if (!isZh(l10n)) return countryDisplayName(l10n, code);
  const QString key = catalogCanonicalKeyForRegionCode(code);
  const QString sales = salesLabelForKey(key);
  if (!sales.isEmpty()) return sales;
  // The size is tested first because key[0] and key[1] need two characters to be there.
  const bool twoUpper = key.size() == 2 && key[0] >= u'A' && key[0] <= u'Z' && key[1] >= u'A' && key[1] <= u'Z';
  if (twoUpper && hasCountryDisplayName(key)) return countryDisplayName(l10n, key);
  const QString lower = platform::trimWs(code).toLower();
  // Catches spellings of Hong Kong that found no sales label above, such as a longer code with
  // "hong-kong" inside it.
  if (lower == u"hk" || lower == u"hkg" || lower.contains(u"hong-kong") || lower.contains(u"hong kong")) {
    return QStringLiteral("香港");
  }
  return countryDisplayName(l10n, code);
}

QString countryCodeFlagEmoji(const QString& code) {
  const QString upper = platform::trimWs(code).toUpper();
  if (upper.size() != 2) return QStringLiteral("🌐");
  // 'A' is 65, and 65 + 127397 = 127462 is the regional indicator for A; the other letters follow
  // in order. "AU" gives 127462 and 127482, which is drawn as one flag where the font supports it.
  constexpr char32_t kOffset = 127397;
  const char32_t symbols[] = {upper[0].unicode() + kOffset, upper[1].unicode() + kOffset};
  // These values do not fit in 16 bits, so the two symbols take four QChar units in the string.
  return QString::fromUcs4(symbols, 2);
}

}  // namespace brisvale
