#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace brisvale {

// The label of an order's status code (a dedicated request or a commerce order), trimmed and in
// lower case; an unknown code, the empty one included, reads "等待确认" / "Waiting for review".
QString friendlyOrderStatusLabel(const AppLocalizations& l10n, const QString& status);
// The label of a dedicated line's status code; an unknown code reads "开通中" / "Setting up".
QString friendlyInstanceStatusLabel(const AppLocalizations& l10n, const QString& status);

}  // namespace brisvale
