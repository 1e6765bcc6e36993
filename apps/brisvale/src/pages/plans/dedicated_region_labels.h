#pragma once

#include <QString>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"

// The label a user reads for a dedicated-catalogue region or a bare region code: Chinese in
// sales style (country " · " city, "澳大利亚 · 悉尼") or English (city ", " country,
// "Sydney, Australia"). Backend labels are used when they are complete, provider candidate names
// ("Tokyo 2") never. Pure; "Chinese" means the active localisation is the Chinese one.
namespace brisvale {

// The built-in name of a Mainland China city code (trimmed, upper-case: CN-GZ, CN-SH, CN-CD,
// CN-BJ); any other code as given.
QString domesticFallbackCityLabel(const AppLocalizations& l10n, const QString& code);

// Words split at runs of white space and "-", each with its first character upper-case and the
// rest lower-case, joined with single blanks.
QString titleCaseCityWords(const QString& text);
// A city in the user's language: under Chinese the Chinese name of its key, or empty for a Latin
// name (no Latin city inside a Chinese label); otherwise title-cased.
QString catalogCityLocalizedName(const AppLocalizations& l10n, const QString& text);
// The city of a region: its code's city token title-cased, else the first usable one of city,
// English and Chinese label.
QString resolveCatalogCityName(const DedicatedCatalogRegion& region);
// The country name of a two-letter country code, else the backend's country name unless it is
// a candidate name; else empty.
QString resolveCatalogCountryName(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);
// The country name of the region's country code; empty without one.
QString catalogCountryOnlySalesLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);
// Whether the backend's Chinese label can be shown as it stands.
bool isCompleteZhSalesLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);

QString buildCatalogRegionFriendlyLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);
QString buildCatalogSalesRegionLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);
// The label of a catalogue region wherever it is shown.
QString catalogRegionLabel(const DedicatedCatalogRegion& region, const AppLocalizations& l10n);
// The label of a region code: the catalogue region's when the catalogue has it, a built-in city,
// else a country or sales label of the bare code.
QString dedicatedRegionDisplayLabel(const AppLocalizations& l10n, const QString& code,
                                    const DedicatedCatalog* catalog = nullptr);

// Two regional-indicator symbols for a two-character code (trimmed, upper-case), else "🌐".
QString countryCodeFlagEmoji(const QString& code);

}  // namespace brisvale
