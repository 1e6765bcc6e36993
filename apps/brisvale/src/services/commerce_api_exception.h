#pragma once

#include <QString>

#include <optional>

#include "services/backend_exception.h"

namespace brisvale {

// The error of the commerce (membership order) client: the server's "error" text, its "err_"
// code and the HTTP status. The screens never show the error text itself: they show
// commerceApiUserMessage (pages/plans/commerce_api_user_message.h) of the code.
class CommerceApiException final : public BackendException {
 public:
  // The server's refusal of a purchase this channel does not sell.
  static constexpr char16_t kCommerceDisabled[] = u"err_commerce_disabled";

  explicit CommerceApiException(QString error, std::optional<QString> code = std::nullopt,
                                std::optional<int> statusCode = std::nullopt);

  const QString& error() const { return message(); }

  bool operator==(const CommerceApiException& other) const { return sameMembers(other); }
};

}  // namespace brisvale
