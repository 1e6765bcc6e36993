#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "platform/core/json.h"
#include "platform/http/transport_error.h"
#include "services/backend_exception.h"

namespace brisvale {

// The failure of a backend request, as every backend client reports it.
//
// `details` is the server's error body (or any other answer body), a small map with "code" and
// "detail" or "code" and "error", or the transport error's record, which never holds the
// request's headers (they may carry the credential), so details are safe to log.
class ApiException final : public BackendException {
 public:
  using Details = std::variant<std::monostate, platform::Json, platform::TransportErrorInfo>;

  // Why a failure was made on this device before anything was sent.
  enum class LocalReason {
    credentialMissing,     // no credential stored, or a blank one
    credentialReadFailed,  // the credential store could not be read
  };

  explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt, Details details = {},
                        std::optional<QString> code = std::nullopt);

  // Made on this device before anything was sent, as opposed to an answer of the backend with
  // the same status.
  static ApiException local(LocalReason reason, QString message, int statusCode, platform::Json details);

  const Details& details() const { return details_; }
  // Set for a failure made on this device; absent for an answer or a transport failure.
  const std::optional<LocalReason>& localReason() const { return localReason_; }
  bool isLocal() const { return localReason_.has_value(); }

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

 private:
  Details details_;
  std::optional<LocalReason> localReason_;
};

}  // namespace brisvale
