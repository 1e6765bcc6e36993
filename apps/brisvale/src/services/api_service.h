#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "models/node_info.h"
#include "models/node_line_v2.h"
#include "models/profile_response.h"
#include "platform/async/lifetime.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"
#include "services/api_exception.h"
#include "services/cache/auth_token_store.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The limits of the VPN API client's requests. Tests pass shorter ones.
struct ApiTimeouts {
  // The client's own limits; the profile request keeps the connect limit.
  platform::HttpTimeouts client{std::chrono::seconds(20), std::chrono::seconds(30), std::chrono::seconds(30)};
  // Connect, send and receive of the line-list requests.
  platform::HttpTimeouts nodes{std::chrono::seconds(10), std::chrono::seconds(10), std::chrono::seconds(10)};
  // Send and receive of the profile request.
  std::chrono::milliseconds profile{std::chrono::seconds(75)};

  // The limits of this build (the profile limit from its build setting).
  static ApiTimeouts standard();
};

// The HTTP client of the VPN part of the backend: the line list (version 2 with a fallback to
// the legacy list) and the tunnel profile of one node. Every failure of its operations is an
// ApiException, except errors it neither receives from the transport nor makes itself (a
// malformed flag of the profile answer, a failing credential read on the line list), which
// pass through unchanged.
//
// Any number of requests may run at once; the credential is read anew for each. A request still
// running when the service is destroyed ends with a cancelled ApiException.
class ApiService final {
 public:
  // `http` as buildHttpClient makes it; `credentials` is borrowed and outlives the service.
  explicit ApiService(std::unique_ptr<platform::HttpClient> http,
                      const AuthTokenStore& credentials = AuthTokenStore::instance(),
                      ApiTimeouts timeouts = ApiTimeouts::standard());
  ~ApiService();
  ApiService(const ApiService&) = delete;
  ApiService& operator=(const ApiService&) = delete;

  // The client object of this service: base URL, the client limits, "Accept" and
  // "Content-Type" first, and a hook that adds the four release headers to every request.
  // `tls` defaults to AppConfig::tlsConfiguration().
  static std::unique_ptr<platform::HttpClient> buildHttpClient(const QString& baseUrl);
  static std::unique_ptr<platform::HttpClient> buildHttpClient(const QString& baseUrl,
                                                               std::optional<QSslConfiguration> tls,
                                                               platform::HttpTimeouts timeouts);

  platform::HttpClient& httpClient() { return *http_; }
  const ApiTimeouts& timeouts() const { return timeouts_; }

  // Parameters by value: the coroutines keep their own copies. Large line-list answers are
  // read into their models, and the catalogue built, on a worker thread.
  QCoro::Task<NodesLoadResult> loadNodesWithFallback();
  QCoro::Task<NodeLinesResponse> fetchNodesV2();
  QCoro::Task<QList<NodeInfo>> fetchNodes();
  QCoro::Task<ProfileResponse> fetchProfile(QString deviceId, QString deviceName, QString nodeId);

  // The profile request's send and receive limit: the build setting in whole seconds, or 75 s
  // when it is not an integer or below 30.
  static std::chrono::seconds profileReceiveTimeout();
  static std::chrono::seconds profileReceiveTimeout(const QString& setting);

  // The options with "Authorization: Bearer <credential>" added, or unchanged when the
  // credential is absent or blank.
  static platform::HttpRequest mergeNodesAuthHeaders(platform::HttpRequest options,
                                                     const std::optional<QString>& credential);

  // The code ("code", else an "error" that begins with "err_") and the message ("message",
  // else an "error" that differs from the code, else "error") of a server error body.
  static std::pair<std::optional<QString>, QString> parseApiErrorFromMap(const platform::Json& body);
  // The server error of an error body: "[code] message" (or the message alone), the status,
  // the body as details and the code.
  static ApiException apiExceptionFromErrorBody(const platform::Json& body, std::optional<int> statusCode);
  // The ApiException of a transport failure.
  static ApiException mapTransportError(const platform::TransportError& error);

 private:
  // True when the request URI's path contains "/api/profile".
  static bool _isProfileRequest(const QString& uri);
  QCoro::Task<platform::HttpRequest> _nodesRequestOptionsWithAuth(platform::HttpRequest request);
  QCoro::Task<platform::HttpRequest> _profileAuthOptions(platform::HttpRequest request);
  // The version-2 line list's answer as received.
  QCoro::Task<platform::HttpResponse> _fetchNodesV2Answer();
  QCoro::Task<platform::HttpResponse> send(platform::HttpRequest request);

  std::unique_ptr<platform::HttpClient> http_;
  const AuthTokenStore& credentials_;
  ApiTimeouts timeouts_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
