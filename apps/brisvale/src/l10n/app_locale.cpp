/*
 * Turns language tags into normalised locale values and back into text, and maps outdated language
 * codes to their current ones so that languages can be compared. The system's display language
 * goes through the same tag parser. Parsing only normalises case and does not replace an outdated
 * code, so callers that compare languages must pass them through canonicalLanguageCode first.
 */
#include "l10n/app_locale.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <utility>

namespace brisvale {

namespace {

// Deprecated language subtags and their preferred values (78 entries).
constexpr std::array<std::pair<const char*, const char*>, 78> kDeprecatedLanguages{{
    {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"}, {"adp", "dz"},
    {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"},
    {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"},
    {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"},
    {"kgc", "tdf"}, {"kgh", "kml"}, {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
    {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"},
    {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"}, {"puz", "pub"},
    {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"}, {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"},
    {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
    {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"},
    {"yuu", "yug"},
}};

// ASCII letters only, and false for an empty text; the script and region tests in fromTag rely on
// both.
bool isAlpha(QStringView text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                        [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool isDigits(QStringView text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

AppLocale::AppLocale(QString languageCode, QString scriptCode, QString countryCode)
    : languageCode_(std::move(languageCode)),
      scriptCode_(std::move(scriptCode)),
      countryCode_(std::move(countryCode)) {}

AppLocale AppLocale::fromTag(QStringView tag) {
  QString language;
  QString script;
  QString country;
  int index = 0;
  // Splitting at hyphens and then at underscores lets one tag mix the two: "zh-Hant_TW" gives
  // "zh", "Hant" and "TW". Empty pieces are skipped and do not advance index.
  for (QStringView part : tag.tokenize(u'-', Qt::SkipEmptyParts)) {
    for (QStringView piece : part.tokenize(u'_', Qt::SkipEmptyParts)) {
      // The first piece becomes the language whatever its length or characters; an empty tag
      // leaves all three parts empty.
      if (index++ == 0) {
        language = piece.toString().toLower();
      } else if (script.isEmpty() && country.isEmpty() && piece.size() == 4 && isAlpha(piece)) {
        // A script counts only before a region has been found, and only the first one is kept:
        // "zh-TW-Hant" yields region "TW" and no script.
        script = piece.left(1).toString().toUpper() + piece.mid(1).toString().toLower();
      } else if (country.isEmpty() &&
                 ((piece.size() == 2 && isAlpha(piece)) || (piece.size() == 3 && isDigits(piece)))) {
        // Upper-casing leaves a numeric region as it is, so "es-419" keeps "419".
        country = piece.toString().toUpper();
      }
    }
  }
  return AppLocale(language, script, country);
}

QString AppLocale::toString() const {
  QString text = languageCode_;
  // An empty part is left out together with its separator, so "zh" with region "TW" and no script
  // gives "zh_TW".
  for (const QString* part : {&scriptCode_, &countryCode_}) {
    if (!part->isEmpty()) {
      text += QLatin1Char('_') + *part;
    }
  }
  return text;
}

QString canonicalLanguageCode(const QString& languageCode) {
  // The comparison is exact, so the code must already be lower case, as fromTag makes it: "iw"
  // becomes "he", but "IW" comes back unchanged.
  for (const auto& [deprecated, preferred] : kDeprecatedLanguages) {
    if (languageCode == QLatin1String(deprecated)) {
      return QString::fromLatin1(preferred);
    }
  }
  return languageCode;
}

AppLocale systemDisplayLocale() {
  const QLocale system = QLocale::system();
  // The locale's own name stands in when the system reports no UI languages.
  const QStringList languages = system.uiLanguages();
  return AppLocale::fromTag(languages.isEmpty() ? system.name() : languages.first());
}

}  // namespace brisvale
