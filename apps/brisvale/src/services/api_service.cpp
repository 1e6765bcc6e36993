/*
 * Sends the VPN backend's line-list and profile requests and turns the answers into models or
 * ApiExceptions. An operation builds its request, adds the credential read for that call, checks
 * that the service still exists, sends, and reads the answer, on a worker thread when a line-list
 * answer is large. The combined list load tries version 2 first and turns to the legacy list when
 * that fails, keeping the failure's text in its result. Work that needs members after a wait takes
 * a lifetime token before it and tests the token afterwards.
 */
#include "services/api_service.h"

#include <QLoggingCategory>
#include <QUrl>

#include <exception>

#include "config/app_release_metadata.h"
#include "config/build_settings.h"
#include "models/node_catalog_v2.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/off_thread.h"
#include "platform/async/worker_queue.h"
#include "platform/core/error_text.h"
#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"
#include "services/app_config.h"
#include "services/backend_client_options.h"
#include "services/backend_request.h"

namespace brisvale {
namespace {

// The QtWarningMsg threshold leaves info messages off by default, so the fallback message of
// loadNodesWithFallback() shows only when a logging rule enables this category.
Q_LOGGING_CATEGORY(lcApi, "brisvale.services.api", QtWarningMsg)

using platform::HttpRequest;
using platform::HttpResponse;
using platform::Json;
using platform::TransportError;
using platform::TransportErrorInfo;
using platform::TransportErrorKind;

constexpr std::chrono::seconds kDefaultProfileTimeout{75};
constexpr qint64 kMinProfileTimeoutSeconds = 30;

const QString kAuthRequiredMessage = QStringLiteral("请先登录后使用 VPN");
const QString kAuthReadFailedMessage = QStringLiteral("登录状态读取失败，请重新登录");

// Shared by both local reasons. No separate code is passed along with it, so apiCode() finds
// "err_auth_required" here for a missing credential and for a failed read alike.
Json authRequiredDetails() { return Json{{"code", "err_auth_required"}, {"error", "auth required"}}; }

QString bodyTypeName(const platform::DecodedBody& body) {
  if (body.isText()) return QStringLiteral("text");
  return QString::fromLatin1(platform::jsonTypeName(body.json()));
}

// An answer whose body is not of the expected JSON type fails as a transport error of the
// "other" kind, carrying the answer's status and body.
TransportError unexpectedBody(const HttpResponse& response, const QString& uri, const QString& expected) {
  TransportErrorInfo info;
  // This kind matches no timeout or connection case in mapTransportError, so the message below is
  // kept as it is, for instance "expected a JSON array in the answer, got text". An object body
  // with an "error" member is still reported as the server's error.
  info.kind = TransportErrorKind::unknown;
  info.message = QStringLiteral("expected %1 in the answer, got %2").arg(expected, bodyTypeName(response.decoded));
  info.uri = uri;
  info.statusCode = response.status;
  info.body = response.decoded;
  info.rawBody = response.body;
  return TransportError(std::move(info));
}

QString requestUri(const platform::HttpClient& client, const HttpRequest& request) {
  return platform::joinUrl(client.baseUrl(), request.path, request.query).toString();
}

// The answer body as the details of an ApiException: JSON as it is, text as a JSON string.
ApiException::Details bodyDetails(const platform::DecodedBody& body) {
  if (body.isJson()) return body.json();
  // Wrapped as a JSON string, the text is reachable through detailsJson(), while apiCode() finds
  // no code in it because it is not an object.
  if (body.isText()) return Json(platform::toUtf8(body.text()));
  return {};
}

// Carries no status, code or details. It is thrown where the next step would use http_ after the
// service is gone.
ApiException cancelled() { return ApiException(QStringLiteral("request cancelled: the API client was closed")); }

// Sets all three limits, so none is left to the client's own: with the defaults a line-list
// request gets 10 s each where the client has 20, 30 and 30 s.
platform::HttpTimeoutOverrides allOf(const platform::HttpTimeouts& limits) {
  return {limits.connect, limits.send, limits.receive};
}

// Checks of the version-2 answer; the three failures carry only their message.
NodeLinesResponse readNodesV2(const platform::DecodedBody& body) {
  if (!body.isObject()) {
    throw ApiException(QStringLiteral("nodes v2: expected object, got ") + bodyTypeName(body));
  }
  const Json& json = body.json();
  // The type test comes first, so the string "2" is refused, while the numbers 2 and 2.0 both
  // compare equal to 2.
  auto isTwo = [&json](std::string_view key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_number() && *it == 2;
  };
  if (!isTwo("api_version") && !isTwo("apiVersion")) {
    throw ApiException(QStringLiteral("nodes v2: missing api_version=2"));
  }
  const auto lines = json.find(std::string_view("lines"));
  if (lines == json.end() || !lines->is_array()) throw ApiException(QStringLiteral("nodes v2: missing lines[]"));
  return NodeLinesResponse::fromJson(json);
}

// Each get follows its type test, because value_unsafe() hands out the value without checking for
// an error. It accepts 2 and 2.0 and refuses the string "2", so both readers agree on what counts
// as version 2.
bool isNumberTwo(platform::SimdValue value) {
  if (value.is_int64()) return value.get_int64().value_unsafe() == 2;
  if (value.is_uint64()) return value.get_uint64().value_unsafe() == 2;
  return value.is_double() && value.get_double().value_unsafe() == 2.0;
}

// The same checks on the answer's bytes read by simdjson; bytes that simdjson refuses are
// decoded and read as above, so every failure keeps its text. A large answer's document is
// freed after the hand-back.
NodeLinesResponse readNodesV2(const QByteArray& bytes, bool large) {
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // simdjson needs readable padding after its input, so the parse is told how much spare room the
  // byte array has behind its contents.
  std::optional<platform::SimdDocument> document =
      platform::SimdDocument::tryParse(text, platform::spareCapacity(bytes));
  if (!document) return readNodesV2(platform::DecodedBody::decode(bytes));
  const platform::SimdValue json = document->root();
  if (!json.is_object()) {
    throw ApiException(QStringLiteral("nodes v2: expected object, got ") +
                       QString::fromLatin1(platform::jsonTypeName(json)));
  }
  auto isTwo = [json](std::string_view key) {
    const platform::SimdField value = platform::field(json, key);
    return value && isNumberTwo(*value);
  };
  if (!isTwo("api_version") && !isTwo("apiVersion")) {
    throw ApiException(QStringLiteral("nodes v2: missing api_version=2"));
  }
  const platform::SimdField lines = platform::field(json, "lines");
  if (!lines || !lines->is_array()) throw ApiException(QStringLiteral("nodes v2: missing lines[]"));
  NodeLinesResponse response = NodeLinesResponse::fromSimd(json);
  // Must stay after fromSimd(): json and lines are views into the document and are dead once it is
  // moved away.
  if (large) platform::releaseOffThread(std::move(*document));
  return response;
}

// The line-list answers are read and built on a queue of their own, so that a restart's cache
// decode (on the shared queue) and the fresh answer's build run side by side. Never destroyed,
// as the shared queue. Its thread starts with the request, before the answer comes, when other
// workers may be busy (WorkerQueue::start()).
platform::WorkerQueue& startedAnswerQueue() {
  // A function-local static is initialised once even when two threads arrive together, so all
  // callers share one queue.
  static platform::WorkerQueue* const queue = new platform::WorkerQueue;
  queue->start();
  return *queue;
}

QList<NodeInfo> readLegacyNodes(const HttpResponse& response, const QString& uri) {
  // A null body counts as an empty list here, whereas readProfile treats it as a failure.
  if (response.decoded.isNull()) return {};
  if (!response.decoded.isArray()) {
    throw ApiService::mapTransportError(unexpectedBody(response, uri, QStringLiteral("a JSON array")));
  }
  return NodeInfo::listFrom(response.decoded.json());
}

// The profile request's body: "device_id", "node_id" and "name", in this order.
Json profileRequestBody(const QString& deviceId, const QString& deviceName, const QString& nodeId) {
  Json body = Json::object();
  body["device_id"] = platform::toUtf8(deviceId);
  body["node_id"] = platform::toUtf8(nodeId);
  body["name"] = platform::toUtf8(deviceName);
  return body;
}

ProfileResponse readProfile(const HttpResponse& response, const QString& uri) {
  const platform::DecodedBody& body = response.decoded;
  if (body.isNull()) throw ApiException(QStringLiteral("empty profile response"), response.status);
  // A member "error", whatever its value, is a server error, even on a 2xx answer.
  if (body.isObject() && body.json().contains("error")) {
    throw ApiService::apiExceptionFromErrorBody(body.json(), response.status);
  }
  // Text, arrays and other JSON values end here. The test for "error" has to stay ahead of the
  // model's construction, or an error object would be read as a profile.
  if (!body.isObject()) {
    throw ApiService::mapTransportError(unexpectedBody(response, uri, QStringLiteral("a JSON object")));
  }
  return ProfileResponse::fromJson(body.json());
}

// Requests are built outside the coroutines: g++ 12 cannot keep an initializer list's array
// alive across a co_await operand.
HttpRequest nodesRequest(const platform::HttpTimeouts& limits, bool v2) {
  HttpRequest request = HttpRequest::get(QStringLiteral("/api/nodes")).withTimeouts(allOf(limits));
  // Both lists come from the same path and differ in this query. An answer that ignores it and
  // lacks the version mark is refused by readNodesV2, which sends loadNodesWithFallback() to the
  // legacy list.
  if (v2) request = std::move(request).withQuery({{QStringLiteral("api_version"), QStringLiteral("2")}});
  return request;
}

HttpRequest profileRequest(std::chrono::milliseconds limit, const QString& deviceId, const QString& deviceName,
                           const QString& nodeId) {
  // The connect limit stays the client's.
  return HttpRequest::post(QStringLiteral("/api/profile"))
      .withTimeouts({std::nullopt, limit, limit})
      .withJson(profileRequestBody(deviceId, deviceName, nodeId));
}

// Flattens the catalogue's items into a plain node list, so that a caller finds nodes in the
// result whichever version supplied them.
NodesLoadResult v2Result(NodeLinesResponse v2) {
  NodeCatalogV2 catalog = NodeCatalogV2::fromResponse(v2);
  QList<NodeInfo> nodes;
  nodes.reserve(catalog.items.size());
  for (const NodePickerItem& item : catalog.items) nodes.append(item.node);
  // An answer that is well formed but yields no node counts as a failure, which makes
  // loadNodesWithFallback() try the legacy list. fetchNodesV2() has no such check and returns the
  // lines as read.
  if (nodes.isEmpty()) throw ApiException(QStringLiteral("nodes v2: empty candidates"));
  return NodesLoadResult{true, std::move(nodes), std::move(v2), std::move(catalog), std::nullopt};
}

ApiException authRequired(ApiException::LocalReason reason, const QString& message) {
  return ApiException::local(reason, message, 401, authRequiredDetails());
}

// The version 2 answer built into the result on the worker. Touches nothing of the service.
QCoro::Task<NodesLoadResult> nodesV2Result(QCoro::Task<HttpResponse> answer) {
  platform::WorkerQueue& queue = startedAnswerQueue();
  HttpResponse response = co_await std::move(answer);
  // Asked while the response is whole; the next statement moves its body out.
  const bool large = response.isLarge();
  // The answer goes to the worker with the build and is freed there after the hand-back.
  auto build = [body = std::move(response.body), large]() mutable {
    NodesLoadResult result = v2Result(readNodesV2(body, large));
    if (large) platform::releaseOffThread(std::move(body));
    return result;
  };
  co_return co_await platform::runOffThreadIf(large, std::move(build), queue);
}

}  // namespace

ApiTimeouts ApiTimeouts::standard() {
  ApiTimeouts timeouts;
  timeouts.profile = ApiService::profileReceiveTimeout();
  return timeouts;
}

ApiService::ApiService(std::unique_ptr<platform::HttpClient> http, const AuthTokenStore& credentials,
                       ApiTimeouts timeouts)
    : http_(std::move(http)), credentials_(credentials), timeouts_(timeouts) {}

// lifetime_ is the last member and so is destroyed first: its tokens report the end before http_
// is torn down.
ApiService::~ApiService() = default;

std::unique_ptr<platform::HttpClient> ApiService::buildHttpClient(const QString& baseUrl) {
  // Plain defaults are enough here: standard() changes only the profile limit, which is set on the
  // request itself.
  return buildHttpClient(baseUrl, AppConfig::tlsConfiguration(), ApiTimeouts().client);
}

std::unique_ptr<platform::HttpClient> ApiService::buildHttpClient(const QString& baseUrl,
                                                                  std::optional<QSslConfiguration> tls,
                                                                  platform::HttpTimeouts timeouts) {
  platform::HttpClientOptions options = backendClientOptions(baseUrl, std::move(tls), {.timeouts = timeouts});
  // After the request's own headers; a same-named header is replaced and moves to the end.
  options.hooks = {[](platform::HttpRequestHeaders& headers) {
    // The metadata is looked up each time the hook runs, not once when the client is built.
    for (const ApiHeader& header : AppReleaseMetadata::instance()->apiHeaders()) {
      headers.set(header.first.toUtf8(), header.second.toUtf8());
    }
  }};
  return std::make_unique<platform::HttpClient>(std::move(options));
}

std::chrono::seconds ApiService::profileReceiveTimeout() {
  return profileReceiveTimeout(BuildSettings::text(BuildSettings::profileReceiveTimeout));
}

std::chrono::seconds ApiService::profileReceiveTimeout(const QString& setting) {
  const std::optional<qint64> seconds = platform::parseDecimalInt(setting);
  // A low value is replaced by the default, not raised to the minimum: "29" gives 75 s and "30"
  // gives 30 s. No upper bound is applied.
  if (!seconds || *seconds < kMinProfileTimeoutSeconds) return kDefaultProfileTimeout;
  return std::chrono::seconds(*seconds);
}

// The line list may be requested without a login, so a missing credential is no error here, as it
// is in _profileAuthOptions. The token is trimmed before it is tested and sent.
HttpRequest ApiService::mergeNodesAuthHeaders(HttpRequest options, const std::optional<QString>& credential) {
  if (!credential) return options;
  const QString token = platform::trimWs(*credential);
  if (token.isEmpty()) return options;
  return backend_request::withBearer(std::move(options), token);
}

std::pair<std::optional<QString>, QString> ApiService::parseApiErrorFromMap(const Json& body) {
  const backend_request::ErrorBody read = backend_request::ErrorBody::read(body);
  const std::optional<QString>& error = read.error;
  std::optional<QString> code = read.code;
  // An empty code is dropped unless "error" can replace it, which keeps an empty "[]" prefix out
  // of the message. {"error": "err_busy"} gives the code "err_busy" and the message "error";
  // {"error": "busy"} gives no code and the message "busy".
  if (!code || code->isEmpty()) {
    code = error && error->startsWith(u"err_") ? error : std::nullopt;
  }
  std::optional<QString> message = read.message;
  if (!message && error && error != code) message = error;
  return {code, message.value_or(QStringLiteral("error"))};
}

ApiException ApiService::apiExceptionFromErrorBody(const Json& body, std::optional<int> statusCode) {
  auto [code, message] = parseApiErrorFromMap(body);
  QString text = code ? QStringLiteral("[%1] %2").arg(*code, message) : message;
  // The code is moved only now, after the text above has read it.
  return ApiException(std::move(text), statusCode, body, std::move(code));
}

bool ApiService::_isProfileRequest(const QString& uri) {
  // Looks at the path alone, so a query cannot match. Matching anywhere in the path allows for a
  // base URL with a prefix, as in "/v1/api/profile".
  return QUrl(uri).path().contains(QStringLiteral("/api/profile"));
}

ApiException ApiService::mapTransportError(const TransportError& error) {
  const std::optional<int> status = error.statusCode();
  const platform::DecodedBody& body = error.body();
  const QString detail = error.detailLine();

  // The server's own error comes before the transport kind: whatever kind was recorded, an object
  // body with an error is reported with the server's code and message.
  if (body.isObject()) {
    const Json* serverError = platform::field(body.json(), "error");
    if (serverError != nullptr) return apiExceptionFromErrorBody(body.json(), status);
  }
  switch (error.kind()) {
    case TransportErrorKind::connectionTimeout:
    case TransportErrorKind::receiveTimeout:
      if (_isProfileRequest(error.uri())) {
        // The code stands both in the exception and in the details map. The map takes the place of
        // the transport record, so transportDetails() is null for this failure and the detail line
        // survives as "detail".
        return ApiException(QStringLiteral("线路配置超时"), status,
                            Json{{"code", "err_profile_timeout_client"}, {"detail", platform::toUtf8(detail)}},
                            QStringLiteral("err_profile_timeout_client"));
      }
      return ApiException(QStringLiteral("请求超时; ") + detail, status, error.info());
    case TransportErrorKind::connectionError:
      return ApiException(QStringLiteral("网络不可达或 baseUrl 错误; ") + detail, status, error.info());
    default:
      break;
  }
  QString message = error.message().isEmpty() ? QStringLiteral("网络错误; ") + detail : error.message();
  // An answer body is preferred to the transport record. A 502 with a text body thus carries that
  // text as its details, and only a failure without a body carries the record.
  if (!body.isNull()) return ApiException(std::move(message), status, bodyDetails(body));
  return ApiException(std::move(message), status, error.info());
}

// Not a coroutine itself: http_ is dereferenced as soon as this is called, so callers test their
// lifetime token first.
QCoro::Task<HttpResponse> ApiService::send(HttpRequest request) {
  return backend_request::send(*http_, std::move(request), &ApiService::mapTransportError);
}

QCoro::Task<HttpRequest> ApiService::_nodesRequestOptionsWithAuth(HttpRequest request) {
  // A failing read is not an ApiException: it reaches the caller unchanged.
  const std::optional<QString> credential = co_await credentials_.readToken();
  co_return mergeNodesAuthHeaders(std::move(request), credential);
}

QCoro::Task<HttpRequest> ApiService::_profileAuthOptions(HttpRequest request) {
  // The failure is captured so that it can be turned into a local ApiException below. No member is
  // used after this wait, so no token is needed here.
  const platform::Attempt<std::optional<QString>> read = co_await platform::attempt(credentials_.readToken());
  if (read.error) {
    // The cause is logged at this point because the exception thrown below carries only a fixed
    // message.
    platform::handleError(
        read.error, [](const std::exception& e) { qCWarning(lcApi) << "credential read failed:" << e.what(); }, [] {});
  }
  const bool readFailed = static_cast<bool>(read.error);
  // Two levels of optional: the outer one tells whether the read gave a result, the inner one
  // whether a credential is stored.
  const std::optional<QString> credential = read.value ? *read.value : std::nullopt;
  // Tested before the blank check: a failed read also leaves the credential empty and would
  // otherwise be reported as missing.
  if (readFailed) throw authRequired(ApiException::LocalReason::credentialReadFailed, kAuthReadFailedMessage);
  const QString token = credential ? platform::trimWs(*credential) : QString();
  if (token.isEmpty()) throw authRequired(ApiException::LocalReason::credentialMissing, kAuthRequiredMessage);
  co_return backend_request::withBearer(std::move(request), token);
}

QCoro::Task<HttpResponse> ApiService::_fetchNodesV2Answer() {
  // Taken before the first wait, while the service surely exists; testing it later does not touch
  // the service.
  const platform::LifetimeToken alive = lifetime_.token();
  // The answer's bytes go straight to the line-list reader.
  HttpRequest request = co_await _nodesRequestOptionsWithAuth(nodesRequest(timeouts_.nodes, true).withRawSuccessBody());
  if (!alive) throw cancelled();
  co_return co_await send(std::move(request));
}

QCoro::Task<NodeLinesResponse> ApiService::fetchNodesV2() {
  platform::WorkerQueue& queue = startedAnswerQueue();
  // Only locals are used after this wait, so the answer can still be read if the service goes away
  // meanwhile.
  HttpResponse response = co_await _fetchNodesV2Answer();
  const bool large = response.isLarge();
  auto read = [body = std::move(response.body), large]() mutable {
    NodeLinesResponse lines = readNodesV2(body, large);
    if (large) platform::releaseOffThread(std::move(body));  // freed after the hand-back
    return lines;
  };
  co_return co_await platform::runOffThreadIf(large, std::move(read), queue);
}

QCoro::Task<QList<NodeInfo>> ApiService::fetchNodes() {
  const platform::LifetimeToken alive = lifetime_.token();
  HttpRequest request = co_await _nodesRequestOptionsWithAuth(nodesRequest(timeouts_.nodes, false));
  if (!alive) throw cancelled();
  const QString uri = requestUri(*http_, request);
  HttpResponse response = co_await send(std::move(request));
  const bool large = response.isLarge();
  // Takes the whole response, not just its bytes, because a body of the wrong type is reported
  // with the answer's status and body.
  auto read = [response = std::move(response), uri, large]() mutable {
    QList<NodeInfo> nodes = readLegacyNodes(response, uri);
    if (large) platform::releaseOffThread(std::move(response));  // freed after the hand-back
    return nodes;
  };
  co_return co_await platform::runOffThreadIf(large, std::move(read));
}

QCoro::Task<NodesLoadResult> ApiService::loadNodesWithFallback() {
  const platform::LifetimeToken alive = lifetime_.token();
  // The failure is held as a value because C++ does not allow co_await inside a catch block, and
  // the fallback has to wait for a second request.
  platform::Attempt<NodesLoadResult> v2 = co_await platform::attempt(nodesV2Result(_fetchNodesV2Answer()));
  if (v2.value) {
    NodesLoadResult result = std::move(*v2.value);
    co_return result;
  }
  const std::exception_ptr v2Failure = v2.error;
  const QString reason = platform::describeError(v2Failure);
  qCInfo(lcApi) << "line list version 2 failed, loading the legacy list:" << reason;
  // fetchNodes() is a member and needs a living service; without one, the version 2 failure is the
  // final result.
  if (!alive) std::rethrow_exception(v2Failure);
  QList<NodeInfo> legacy = co_await fetchNodes();
  // Reached only when the legacy list loaded. If that fails too, its own exception goes to the
  // caller and the version 2 reason is left to the log message.
  co_return NodesLoadResult{false, std::move(legacy), std::nullopt, std::nullopt, reason};
}

QCoro::Task<ProfileResponse> ApiService::fetchProfile(QString deviceId, QString deviceName, QString nodeId) {
  const platform::LifetimeToken alive = lifetime_.token();
  // Without a usable credential this throws and no profile request is sent.
  HttpRequest request = co_await _profileAuthOptions(profileRequest(timeouts_.profile, deviceId, deviceName, nodeId));
  if (!alive) throw cancelled();
  // Taken before the request is moved into send().
  const QString uri = requestUri(*http_, request);
  const HttpResponse response = co_await send(std::move(request));
  co_return readProfile(response, uri);
}

}  // namespace brisvale
