#include "platform/http/transport_error.h"

namespace platform {

QString transportErrorKindName(TransportErrorKind kind) {
  switch (kind) {
    case TransportErrorKind::connectionTimeout:
      return QStringLiteral("connectionTimeout");
    case TransportErrorKind::sendTimeout:
      return QStringLiteral("sendTimeout");
    case TransportErrorKind::receiveTimeout:
      return QStringLiteral("receiveTimeout");
    case TransportErrorKind::badCertificate:
      return QStringLiteral("badCertificate");
    case TransportErrorKind::badResponse:
      return QStringLiteral("badResponse");
    case TransportErrorKind::connectionError:
      return QStringLiteral("connectionError");
    case TransportErrorKind::cancelled:
      return QStringLiteral("cancelled");
    case TransportErrorKind::bodyTooLarge:
      return QStringLiteral("bodyTooLarge");
    case TransportErrorKind::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

TransportError::TransportError(TransportErrorInfo info) : info_(std::move(info)), what_(detailLine().toUtf8()) {}

bool TransportError::isTimeout() const {
  return info_.kind == TransportErrorKind::connectionTimeout || info_.kind == TransportErrorKind::sendTimeout ||
         info_.kind == TransportErrorKind::receiveTimeout;
}

QString TransportError::detailLine() const {
  return QStringLiteral("TransportError[%1] message=%2 underlying=%3 uri=%4")
      .arg(transportErrorKindName(info_.kind), info_.message, info_.underlying, info_.uri);
}

}  // namespace platform
