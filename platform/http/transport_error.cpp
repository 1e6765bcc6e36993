/*
 * Sorts out timeouts and writes the one-line description of a failed request.
 */
#include "platform/http/transport_error.h"

namespace platform {

// detailLine reads info_, so info_ must stay declared before what_, because members are
// initialised in that order.
TransportError::TransportError(TransportErrorInfo info) : info_(std::move(info)), what_(detailLine().toUtf8()) {}

bool TransportError::isTimeout() const {
  return info_.kind == TransportErrorKind::connectionTimeout || info_.kind == TransportErrorKind::sendTimeout ||
         info_.kind == TransportErrorKind::receiveTimeout;
}

QString TransportError::detailLine() const {
  return QStringLiteral("TransportError[%1] message=%2 underlying=%3 uri=%4")
      .arg(nameOf(info_.kind), info_.message, info_.underlying, info_.uri);
}

}  // namespace platform
