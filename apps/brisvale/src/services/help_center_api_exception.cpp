/*
 * Builds and compares the help-centre error, which adds a retry delay to the members of the common
 * backend exception.
 */
#include "services/help_center_api_exception.h"

#include <utility>

namespace brisvale {

HelpCenterApiException::HelpCenterApiException(QString message, std::optional<QString> code,
                                               std::optional<int> statusCode, std::optional<qint64> retryAfter)
    : BackendException(std::move(message), std::move(code), statusCode), retryAfter_(retryAfter) {
  // The parameter of the same name has been moved from by now, so the text must come from the base
  // class's accessor.
  setWhat(this->message());
}

HelpCenterApiException HelpCenterApiException::missingCredential() {
  return HelpCenterApiException(QStringLiteral("请先登录"), QStringLiteral("err_auth_required"));
}

bool HelpCenterApiException::operator==(const HelpCenterApiException& other) const {
  return sameMembers(other) && retryAfter_ == other.retryAfter_;
}

}  // namespace brisvale
