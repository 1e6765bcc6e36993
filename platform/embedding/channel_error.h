#pragma once

#include <QString>

#include <exception>
#include <string>

#include "platform/embedding/encodable_value.h"

namespace platform {

// What an application-side channel call throws when it gets no result.
class ChannelError final : public std::exception {
 public:
  enum class Kind {
    error,           // the other end answered with an error (code, message, details)
    notImplemented,  // the handler does not know the method
    noHandler,       // nothing handles the channel (no plug-in registered, or shut down)
    malformedReply,  // the reply bytes did not decode
  };

  ChannelError(Kind kind, QString code, QString message, EncodableValue details = EncodableValue());

  static ChannelError error(QString code, QString message = {}, EncodableValue details = EncodableValue());
  static ChannelError notImplemented(const QString& channel, const QString& method);
  static ChannelError noHandler(const QString& channel, const QString& method);
  static ChannelError malformedReply(const QString& channel, const QString& method);

  Kind kind() const noexcept { return kind_; }
  // "not_implemented", "no_handler" and "malformed_reply" for the kinds other than error.
  const QString& code() const noexcept { return code_; }
  const QString& message() const noexcept { return message_; }
  const EncodableValue& details() const noexcept { return details_; }

  // Text form: "ChannelError(code, message)" -- details are left out, they may carry anything.
  QString text() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Kind kind_;
  QString code_;
  QString message_;
  EncodableValue details_;
  std::string what_;
};

}  // namespace platform
