#pragma once

#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "services/commerce_api_exception.h"

namespace brisvale {

// What the user reads for a commerce error, by its server code (exact): the purchase option,
// the plan, the order's deadline or state, or the USDT minimum amount; any other code, or none,
// reads "网络异常，请稍后重试。" / "Something went wrong. Please try again later.".
QString commerceApiUserMessage(const AppLocalizations& l10n, const CommerceApiException& error);
QString commerceApiUserMessageForCode(const AppLocalizations& l10n, const std::optional<QString>& code);

}  // namespace brisvale
