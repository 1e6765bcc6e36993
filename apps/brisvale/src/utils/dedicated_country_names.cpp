/*
 * Looks up display names for country codes in a fixed table with a Chinese and an English name per
 * entry. Both public functions normalise the code the same way before the lookup, so they agree on
 * which codes are known. The localisation only chooses between the two names and plays no part in
 * the search.
 */
#include "utils/dedicated_country_names.h"

#include <QHash>

#include "platform/core/text.h"

namespace brisvale {

namespace {

// Both names must be filled in: an empty one would be shown as it is, with no fallback to the
// other language or to the code.
struct CountryNames {
  QString zh;
  QString en;
};

// Built on the first call and never changed afterwards, so the returned reference stays valid and
// lookups need no lock. Keys must be upper case without surrounding blanks; a key such as "de"
// would never be found, because the lookup asks for "DE". If a code were listed twice, the later
// entry would win.
const QHash<QString, CountryNames>& countryNames() {
  static const QHash<QString, CountryNames> kNames = {
      {QStringLiteral("AE"), {QStringLiteral("阿联酋"), QStringLiteral("United Arab Emirates")}},
      {QStringLiteral("AR"), {QStringLiteral("阿根廷"), QStringLiteral("Argentina")}},
      {QStringLiteral("AT"), {QStringLiteral("奥地利"), QStringLiteral("Austria")}},
      {QStringLiteral("AU"), {QStringLiteral("澳大利亚"), QStringLiteral("Australia")}},
      {QStringLiteral("BE"), {QStringLiteral("比利时"), QStringLiteral("Belgium")}},
      {QStringLiteral("BR"), {QStringLiteral("巴西"), QStringLiteral("Brazil")}},
      {QStringLiteral("CA"), {QStringLiteral("加拿大"), QStringLiteral("Canada")}},
      {QStringLiteral("CH"), {QStringLiteral("瑞士"), QStringLiteral("Switzerland")}},
      {QStringLiteral("CL"), {QStringLiteral("智利"), QStringLiteral("Chile")}},
      {QStringLiteral("CN"), {QStringLiteral("中国"), QStringLiteral("China")}},
      {QStringLiteral("CO"), {QStringLiteral("哥伦比亚"), QStringLiteral("Colombia")}},
      {QStringLiteral("CZ"), {QStringLiteral("捷克"), QStringLiteral("Czech Republic")}},
      {QStringLiteral("DE"), {QStringLiteral("德国"), QStringLiteral("Germany")}},
      {QStringLiteral("DK"), {QStringLiteral("丹麦"), QStringLiteral("Denmark")}},
      {QStringLiteral("ES"), {QStringLiteral("西班牙"), QStringLiteral("Spain")}},
      {QStringLiteral("FI"), {QStringLiteral("芬兰"), QStringLiteral("Finland")}},
      {QStringLiteral("FR"), {QStringLiteral("法国"), QStringLiteral("France")}},
      {QStringLiteral("GB"), {QStringLiteral("英国"), QStringLiteral("United Kingdom")}},
      {QStringLiteral("HK"), {QStringLiteral("香港"), QStringLiteral("Hong Kong")}},
      {QStringLiteral("HU"), {QStringLiteral("匈牙利"), QStringLiteral("Hungary")}},
      {QStringLiteral("ID"), {QStringLiteral("印度尼西亚"), QStringLiteral("Indonesia")}},
      {QStringLiteral("IE"), {QStringLiteral("爱尔兰"), QStringLiteral("Ireland")}},
      {QStringLiteral("IL"), {QStringLiteral("以色列"), QStringLiteral("Israel")}},
      {QStringLiteral("IN"), {QStringLiteral("印度"), QStringLiteral("India")}},
      {QStringLiteral("IT"), {QStringLiteral("意大利"), QStringLiteral("Italy")}},
      {QStringLiteral("JP"), {QStringLiteral("日本"), QStringLiteral("Japan")}},
      {QStringLiteral("KR"), {QStringLiteral("韩国"), QStringLiteral("South Korea")}},
      {QStringLiteral("KZ"), {QStringLiteral("哈萨克斯坦"), QStringLiteral("Kazakhstan")}},
      {QStringLiteral("MX"), {QStringLiteral("墨西哥"), QStringLiteral("Mexico")}},
      {QStringLiteral("MY"), {QStringLiteral("马来西亚"), QStringLiteral("Malaysia")}},
      {QStringLiteral("NL"), {QStringLiteral("荷兰"), QStringLiteral("Netherlands")}},
      {QStringLiteral("NO"), {QStringLiteral("挪威"), QStringLiteral("Norway")}},
      {QStringLiteral("NZ"), {QStringLiteral("新西兰"), QStringLiteral("New Zealand")}},
      {QStringLiteral("PE"), {QStringLiteral("秘鲁"), QStringLiteral("Peru")}},
      {QStringLiteral("PH"), {QStringLiteral("菲律宾"), QStringLiteral("Philippines")}},
      {QStringLiteral("PL"), {QStringLiteral("波兰"), QStringLiteral("Poland")}},
      {QStringLiteral("PT"), {QStringLiteral("葡萄牙"), QStringLiteral("Portugal")}},
      {QStringLiteral("RO"), {QStringLiteral("罗马尼亚"), QStringLiteral("Romania")}},
      {QStringLiteral("RS"), {QStringLiteral("塞尔维亚"), QStringLiteral("Serbia")}},
      {QStringLiteral("SE"), {QStringLiteral("瑞典"), QStringLiteral("Sweden")}},
      {QStringLiteral("SG"), {QStringLiteral("新加坡"), QStringLiteral("Singapore")}},
      {QStringLiteral("TH"), {QStringLiteral("泰国"), QStringLiteral("Thailand")}},
      {QStringLiteral("TR"), {QStringLiteral("土耳其"), QStringLiteral("Turkey")}},
      {QStringLiteral("TW"), {QStringLiteral("台湾"), QStringLiteral("Taiwan")}},
      {QStringLiteral("UA"), {QStringLiteral("乌克兰"), QStringLiteral("Ukraine")}},
      {QStringLiteral("US"), {QStringLiteral("美国"), QStringLiteral("United States")}},
      {QStringLiteral("VN"), {QStringLiteral("越南"), QStringLiteral("Vietnam")}},
      {QStringLiteral("ZA"), {QStringLiteral("南非"), QStringLiteral("South Africa")}},
  };
  return kNames;
}

// Turns " us " into "US". Neither length nor letters are checked, so "usa" becomes "USA" and
// simply finds no entry.
QString normalized(const QString& code) { return platform::trimWs(code).toUpper(); }

}  // namespace

// For " de " the key is "DE", which gives "德国" or "Germany"; "xx" has no entry and comes back as
// "XX".
QString dedicatedCountryName(const AppLocalizations& l10n, const QString& code) {
  const QString key = normalized(code);
  const auto found = countryNames().constFind(key);
  // Both iterators come from the same unchanging table, which makes the comparison valid; the
  // entry may be read only after this test.
  if (found == countryNames().constEnd()) return key;
  return isZh(l10n) ? found->zh : found->en;
}

// Lets a caller tell a real name from a code handed back by dedicatedCountryName(), which does not
// signal a miss. An empty code gives false.
bool hasDedicatedCountryName(const QString& code) { return countryNames().contains(normalized(code)); }

}  // namespace brisvale
