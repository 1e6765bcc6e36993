/*
 * Builds the exception's descriptive text from the code and message.
 */
#include "services/commerce_api_exception.h"

#include <utility>

namespace brisvale {

CommerceApiException::CommerceApiException(QString error, std::optional<QString> code, std::optional<int> statusCode)
    : BackendException(std::move(error), std::move(code), statusCode) {
  // this-> matters: the parameter `code` has been moved from. Code "err_x" with message "no" gives
  // "[err_x] no".
  setWhat(this->code() ? QStringLiteral("[") + *this->code() + QStringLiteral("] ") + message() : message());
}

}  // namespace brisvale
