#pragma once

#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "config/distribution_policy.h"
#include "models/commerce_models.h"
#include "platform/async/lifetime.h"
#include "platform/http/http_client.h"
#include "platform/http/http_request.h"
#include "platform/http/http_response.h"
#include "services/backend_client_options.h"
#include "services/cache/auth_token_store.h"
#include "services/commerce_api_exception.h"

namespace brisvale {

// An answer of the order or submission request that is not a JSON object.
class CommerceFormatError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The HTTP client of the commerce (membership order) endpoints: an order, its crypto checkout,
// its payment status and a manual transfer report. Every request carries the release headers
// and, when a credential is stored, "Authorization"; without one it is sent all the same and
// the backend's refusal arrives as a CommerceApiException.
//
// Failures: no connection, a time-out or a status outside 2xx becomes CommerceApiException
// (_mapTransportError). A checkout or payment-status answer that is not a JSON object throws
// CommerceApiException ("invalid crypto checkout response" / "invalid payment status
// response", no code, no status); an order or submission answer that is not one throws
// CommerceFormatError; an id or amount that is not a number throws platform::JsonTypeError.
// Nothing is retried or kept between calls.
class CommerceApiService final {
 public:
  // The policy is kept for the client's life; no request consults it.
  explicit CommerceApiService(DistributionPolicy policy, AuthTokenStore& tokens = AuthTokenStore::instance(),
                              platform::HttpClientOptions options = appBackendClientOptions());
  ~CommerceApiService();
  CommerceApiService(const CommerceApiService&) = delete;
  CommerceApiService& operator=(const CommerceApiService&) = delete;

  const DistributionPolicy& policy() const { return policy_; }
  AuthTokenStore& tokenStore() const { return tokens_; }

  // GET "/api/commerce/orders/<id>".
  QCoro::Task<CommerceOrder> getOrder(qint64 orderId);
  // POST "/api/commerce/orders/<id>/crypto-checkout" {"idempotency_key": a fresh UUID}.
  QCoro::Task<CommerceCryptoCheckoutResult> createCryptoCheckout(qint64 orderId);
  // GET "/api/commerce/orders/<id>/payment-status".
  QCoro::Task<CommercePaymentStatusResult> getPaymentStatus(qint64 orderId);
  // POST "/api/commerce/orders/<id>/payment-submissions" {"payment_method": "manual_usdt",
  // "submitted_reference": the reference trimmed, "idempotency_key": as given}.
  QCoro::Task<CommercePaymentSubmissionResult> submitPayment(QString idempotencyKey, qint64 orderId,
                                                             QString submittedReference);

  static CommerceApiException _mapTransportError(const platform::TransportError& failure);

 private:
  // The release headers, then "Authorization" when a credential is stored.
  QCoro::Task<platform::HttpHeaderList> _authOptions();
  // Sends with _authOptions' headers; a client gone during the wait for the credential ends
  // the request as cancelled.
  QCoro::Task<platform::HttpResponse> send(platform::HttpRequest request);

  DistributionPolicy policy_;
  AuthTokenStore& tokens_;
  std::unique_ptr<platform::HttpClient> client_;
  platform::Lifetime lifetime_;
};

// The order answer as a CommerceOrder; a body that is not an object throws CommerceFormatError
// "invalid commerce order response".
CommerceOrder parseCommerceOrder(const platform::DecodedBody& body);
// The same for a submission ("invalid commerce payment submission response").
CommercePaymentSubmissionResult parseCommercePaymentSubmission(const platform::DecodedBody& body);

}  // namespace brisvale
