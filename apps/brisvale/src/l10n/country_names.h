#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace brisvale {

// The name of a country code (trimmed, any case) in the active language, from a fixed table of
// 48 codes; an unknown code gives the code itself, trimmed and upper-cased ("" for "").
QString countryDisplayName(const AppLocalizations& l10n, const QString& code);
// Whether the code (trimmed, any case) is one of the table's.
bool hasCountryDisplayName(const QString& code);

// A region text as a city name: one that contains "shanghai" (any case) is "上海" / "Shanghai",
// one that contains "shenzhen" is "深圳" / "Shenzhen"; any other text comes back unchanged (not
// trimmed).
QString regionCityDisplayName(const AppLocalizations& l10n, const QString& text);

namespace detail {
struct CountryName {
  const char* code;
  const char16_t* zh;
  const char16_t* en;
};
// The table, sorted by code (the tests check it).
const CountryName* countryNames(qsizetype* count);
}  // namespace detail

}  // namespace brisvale
