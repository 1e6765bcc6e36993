/*
 * Holds the parts that backend errors share; what() gives an empty text until the derived error
 * calls setWhat().
 */
#include "services/backend_exception.h"

#include <utility>

namespace brisvale {

BackendException::BackendException(QString message, std::optional<QString> code, std::optional<int> statusCode)
    : message_(std::move(message)), code_(std::move(code)), statusCode_(statusCode) {}

// The what() text is left out, so errors that differ just in that wording compare equal here.
bool BackendException::sameMembers(const BackendException& other) const {
  return message_ == other.message_ && code_ == other.code_ && statusCode_ == other.statusCode_;
}

}  // namespace brisvale
