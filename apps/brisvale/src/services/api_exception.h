#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <variant>

#include "platform/core/json.h"
#include "platform/http/transport_error.h"

namespace brisvale {

// The failure of a backend request, as every backend client reports it.
//
// `details` is the server's error body (or any other answer body), a small map with "code" and
// "detail" or "code" and "error", or the transport error's record, which never holds the
// request's headers (they may carry the credential), so details are safe to log.
class ApiException final : public std::exception {
 public:
  using Details = std::variant<std::monostate, platform::Json, platform::TransportErrorInfo>;

  explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt, Details details = {},
                        std::optional<QString> code = std::nullopt);

  // Made on this device before anything was sent (the credential is missing or could not be
  // read), as opposed to an answer of the backend with the same status.
  static ApiException local(QString message, int statusCode, platform::Json details);

  const QString& message() const { return message_; }
  const std::optional<int>& statusCode() const { return statusCode_; }
  const Details& details() const { return details_; }
  const std::optional<QString>& code() const { return code_; }
  bool isLocal() const { return isLocal_; }

  // The details when they are a JSON value (a map or a body); null otherwise.
  const platform::Json* detailsJson() const;
  // The details when they are a transport error's record; null otherwise.
  const platform::TransportErrorInfo* transportDetails() const;
  // The details as one text for diagnostics: compact JSON, the transport error's detail line,
  // or empty.
  QString detailsText() const;

  // `code` when it is not empty; else the details' "code" (a map's non-null member whose text
  // form is not empty); else absent.
  std::optional<QString> apiCode() const;

  // "ApiException(<status or null>): <message>".
  QString toText() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString message_;
  std::optional<int> statusCode_;
  Details details_;
  std::optional<QString> code_;
  bool isLocal_ = false;
  QByteArray what_;
};

}  // namespace brisvale
