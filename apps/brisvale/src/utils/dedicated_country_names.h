#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace brisvale {

// The Chinese or English name of a country code (trimmed, upper-cased), by the active
// localisation; an unknown code gives the normalised code itself, an empty one the empty text.
QString dedicatedCountryName(const AppLocalizations& l10n, const QString& code);
// Whether the normalised code has a name.
bool hasDedicatedCountryName(const QString& code);

}  // namespace brisvale
