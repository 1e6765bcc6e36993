#pragma once

#include "platform/core/enum_names.h"
#include "platform/http/decoded_body.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>

namespace platform {

// What stopped a request; nameOf gives the member's name ("receiveTimeout").
BRISVALE_NAMED_ENUM(TransportErrorKind,
                    connectionTimeout,  // no connection (TCP and TLS) within the connect limit
                    sendTimeout,        // the request stopped going out for longer than the send limit
                    receiveTimeout,     // the answer stopped coming in for longer than the receive limit
                    badCertificate,     // the server's certificate failed verification
                    badResponse,        // an answer with a status outside 200-299 (status and body kept)
                    connectionError,    // refused, reset, closed without an answer, host not found, ...
                    cancelled,          // the request was given up (its client went away)
                    bodyTooLarge,       // the answer announced or delivered more than the request's maximum
                    unknown);

struct TransportErrorInfo {
  TransportErrorKind kind = TransportErrorKind::unknown;
  QString message{};                // this layer's own description
  QString underlying{};             // the network stack's error text
  QString uri{};                    // the full request URI
  std::optional<int> statusCode{};  // badResponse only
  DecodedBody body{};               // badResponse only
  QByteArray rawBody{};             // badResponse only: the body as received
  QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
};

// The one failure of an HTTP request. Each backend client maps it to its own error type.
// Never carries the request's headers (they may hold the credential).
class TransportError final : public std::exception {
 public:
  explicit TransportError(TransportErrorInfo info);

  TransportErrorKind kind() const { return info_.kind; }
  const QString& message() const { return info_.message; }
  const QString& underlying() const { return info_.underlying; }
  const QString& uri() const { return info_.uri; }
  const std::optional<int>& statusCode() const { return info_.statusCode; }
  const DecodedBody& body() const { return info_.body; }
  const QByteArray& rawBody() const { return info_.rawBody; }
  QNetworkReply::NetworkError networkError() const { return info_.networkError; }
  const TransportErrorInfo& info() const { return info_; }

  bool isTimeout() const;

  // One line: "TransportError[<kind>] message=<m> underlying=<u> uri=<uri>".
  QString detailLine() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  TransportErrorInfo info_;
  QByteArray what_;
};

}  // namespace platform
