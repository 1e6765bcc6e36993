/*
 * Builds the exception text once, at construction, so what() can return a pointer into a stored
 * string.
 */
#include "controllers/native_tunnel_still_running_exception.h"

namespace brisvale {

// message_ is declared before what_, so toText() already sees the message when what_ is
// initialised.
NativeTunnelStillRunningException::NativeTunnelStillRunningException(QString message)
    : message_(std::move(message)), what_(toText().toStdString()) {}

QString NativeTunnelStillRunningException::toText() const {
  return QStringLiteral("NativeTunnelStillRunningException: ") + message_;
}

}  // namespace brisvale
