/*
 * Translates country codes and two city names into the active language. Country lookups trim and
 * upper-case the code, then search a sorted table by binary search; a code that is not found is
 * shown in its normalised form. City names are instead matched by searching inside the text, and
 * text that does not match is returned untouched.
 */
#include "l10n/country_names.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/core/text.h"

namespace brisvale {

namespace {

using detail::CountryName;

// Rows must stay in ascending strcmp order of their codes, because findCountry uses a binary
// search; a row out of place can make itself or others impossible to find.
const CountryName kCountries[] = {
    {"AE", u"阿联酋", u"United Arab Emirates"},
    {"AR", u"阿根廷", u"Argentina"},
    {"AT", u"奥地利", u"Austria"},
    {"AU", u"澳大利亚", u"Australia"},
    {"BE", u"比利时", u"Belgium"},
    {"BR", u"巴西", u"Brazil"},
    {"CA", u"加拿大", u"Canada"},
    {"CH", u"瑞士", u"Switzerland"},
    {"CL", u"智利", u"Chile"},
    {"CN", u"中国", u"China"},
    {"CO", u"哥伦比亚", u"Colombia"},
    {"CZ", u"捷克", u"Czech Republic"},
    {"DE", u"德国", u"Germany"},
    {"DK", u"丹麦", u"Denmark"},
    {"ES", u"西班牙", u"Spain"},
    {"FI", u"芬兰", u"Finland"},
    {"FR", u"法国", u"France"},
    {"GB", u"英国", u"United Kingdom"},
    {"HK", u"香港", u"Hong Kong"},
    {"HU", u"匈牙利", u"Hungary"},
    {"ID", u"印度尼西亚", u"Indonesia"},
    {"IE", u"爱尔兰", u"Ireland"},
    {"IL", u"以色列", u"Israel"},
    {"IN", u"印度", u"India"},
    {"IT", u"意大利", u"Italy"},
    {"JP", u"日本", u"Japan"},
    {"KR", u"韩国", u"South Korea"},
    {"KZ", u"哈萨克斯坦", u"Kazakhstan"},
    {"MX", u"墨西哥", u"Mexico"},
    {"MY", u"马来西亚", u"Malaysia"},
    {"NL", u"荷兰", u"Netherlands"},
    {"NO", u"挪威", u"Norway"},
    {"NZ", u"新西兰", u"New Zealand"},
    {"PE", u"秘鲁", u"Peru"},
    {"PH", u"菲律宾", u"Philippines"},
    {"PL", u"波兰", u"Poland"},
    {"PT", u"葡萄牙", u"Portugal"},
    {"RO", u"罗马尼亚", u"Romania"},
    {"RS", u"塞尔维亚", u"Serbia"},
    {"SE", u"瑞典", u"Sweden"},
    {"SG", u"新加坡", u"Singapore"},
    {"TH", u"泰国", u"Thailand"},
    {"TR", u"土耳其", u"Turkey"},
    {"TW", u"台湾", u"Taiwan"},
    {"UA", u"乌克兰", u"Ukraine"},
    {"US", u"美国", u"United States"},
    {"VN", u"越南", u"Vietnam"},
    {"ZA", u"南非", u"South Africa"},
};

}  // namespace

// The pointer refers to the static table, so callers must not free it; count must not be null, as
// it is written unconditionally.
const CountryName* detail::countryNames(qsizetype* count) {
  *count = static_cast<qsizetype>(std::size(kCountries));
  return kCountries;
}

namespace {

// Expects a code already trimmed and upper-cased, and returns null when the table has no such row.
const CountryName* findCountry(const QString& normalised) {
  const QByteArray key = normalised.toLatin1();
  // Finds the first row whose code is not less than the key, which need not be equal: "AB" lands
  // on "AE".
  const auto found = std::lower_bound(
      std::begin(kCountries), std::end(kCountries), key,
      [](const CountryName& row, const QByteArray& k) { return std::strcmp(row.code, k.constData()) < 0; });
  // The end test must come first, since a key such as "ZZ" lands past the last row. The equality
  // test uses the original text rather than the Latin-1 key, in which characters outside Latin-1
  // have been replaced.
  if (found == std::end(kCountries) || normalised != QLatin1String(found->code)) return nullptr;
  return found;
}

}  // namespace

QString countryDisplayName(const AppLocalizations& l10n, const QString& code) {
  const QString normalised = platform::trimWs(code).toUpper();
  const CountryName* found = findCountry(normalised);
  if (found == nullptr) return normalised;
  return QString::fromUtf16(isZh(l10n) ? found->zh : found->en);
}

bool hasCountryDisplayName(const QString& code) { return findCountry(platform::trimWs(code).toUpper()) != nullptr; }

QString regionCityDisplayName(const AppLocalizations& l10n, const QString& text) {
  const QString lower = text.toLower();
  // Shanghai is tested first, so a text that names both cities gives Shanghai. The match may lie
  // anywhere in the text, as in "cn-shanghai-2".
  if (lower.contains(u"shanghai")) return zhOrEn(l10n, QStringLiteral("上海"), QStringLiteral("Shanghai"));
  if (lower.contains(u"shenzhen")) return zhOrEn(l10n, QStringLiteral("深圳"), QStringLiteral("Shenzhen"));
  return text;
}

}  // namespace brisvale
