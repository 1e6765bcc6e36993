/*
 * Builds the exception that a failed channel call throws, with fixed codes for the kinds that
 * carry no code from the other end. Every factory goes through the one constructor, which also
 * prepares the what() text.
 */
#include "platform/embedding/channel_error.h"

#include <utility>

namespace platform {

ChannelError::ChannelError(Kind kind, QString code, QString message, EncodableValue details)
    : kind_(kind), code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {
  // Built once and stored, because what() returns a pointer into it. A code "busy" with the
  // message "try later" gives "ChannelError(busy, try later)".
  what_ = text().toStdString();
}

ChannelError ChannelError::error(QString code, QString message, EncodableValue details) {
  return ChannelError(Kind::error, std::move(code), std::move(message), std::move(details));
}

ChannelError ChannelError::notImplemented(const QString& channel, const QString& method) {
  return ChannelError(Kind::notImplemented, QStringLiteral("not_implemented"),
                      QStringLiteral("method %1 is not implemented on channel %2").arg(method, channel));
}

ChannelError ChannelError::noHandler(const QString& channel, const QString& method) {
  return ChannelError(Kind::noHandler, QStringLiteral("no_handler"),
                      QStringLiteral("no handler for method %1 on channel %2").arg(method, channel));
}

ChannelError ChannelError::malformedReply(const QString& channel, const QString& method) {
  return ChannelError(Kind::malformedReply, QStringLiteral("malformed_reply"),
                      QStringLiteral("the reply to method %1 on channel %2 could not be decoded").arg(method, channel));
}

QString ChannelError::text() const { return QStringLiteral("ChannelError(%1, %2)").arg(code_, message_); }

}  // namespace platform
