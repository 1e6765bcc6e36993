#pragma once

#include "platform/core/json.h"
#include "platform/http/http_request_headers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

// The three limits of one request, each measured on its own in real time:
// - connect: from issuing the request until the connection is ready (TCP connect and, for
//   https, the TLS handshake; a reused kept-alive connection ends it at once);
// - send: while the request goes out, restarted whenever more of it is written;
// - receive: from the end of sending until the answer is complete, restarted whenever more of
//   the answer arrives.
// Zero (or negative) means no limit.
struct HttpTimeouts {
  std::chrono::milliseconds connect{0};
  std::chrono::milliseconds send{0};
  std::chrono::milliseconds receive{0};

  friend bool operator==(const HttpTimeouts&, const HttpTimeouts&) = default;
};

// Per-request replacements of a client's limits; unset members keep the client's value.
struct HttpTimeoutOverrides {
  std::optional<std::chrono::milliseconds> connect{};
  std::optional<std::chrono::milliseconds> send{};
  std::optional<std::chrono::milliseconds> receive{};

  HttpTimeouts applyTo(const HttpTimeouts& defaults) const;

  friend bool operator==(const HttpTimeoutOverrides&, const HttpTimeoutOverrides&) = default;
};

// Query parameters in the order they go on the wire (names may repeat).
using HttpQuery = QList<std::pair<QString, QString>>;

// A JSON body is written compactly in member order; raw bytes go out unchanged.
using HttpRequestBody = std::variant<std::monostate, Json, QByteArray>;

// One request. Not an aggregate on purpose: g++ 12 destroys an aggregate temporary twice when
// it is built inside a co_await operand, and `co_await client.send(HttpRequest::get(...))` is
// the usual way to call. Build with the constructor or the factories and the with*() setters.
struct HttpRequest {
  HttpRequest() = default;
  HttpRequest(QByteArray method, QString path);
  static HttpRequest get(QString path) { return HttpRequest("GET", std::move(path)); }
  static HttpRequest post(QString path) { return HttpRequest("POST", std::move(path)); }

  HttpRequest withQuery(HttpQuery items) &&;
  HttpRequest withHeader(const QByteArray& name, const QByteArray& value) &&;
  HttpRequest withHeaders(const HttpHeaderList& list) &&;
  HttpRequest withJson(Json json) &&;
  HttpRequest withBody(QByteArray bytes) &&;
  HttpRequest withTimeouts(HttpTimeoutOverrides overrides) &&;
  HttpRequest withMaxBodyBytes(qint64 bytes) &&;
  HttpRequest withRawSuccessBody() &&;

  QByteArray method = "GET";  // "GET", "POST", "DELETE", ...
  QString path;               // appended to the client's base URL as text
  HttpQuery query;
  HttpRequestHeaders headers;  // after the client's defaults, before its hooks
  HttpRequestBody body;
  HttpTimeoutOverrides timeouts;
  // The largest answer body accepted (after decoding), whatever the status; a longer announced
  // length or more bytes received end the request at once as `bodyTooLarge`. 0: no limit.
  qint64 maxBodyBytes = 0;
  // False: a 2xx answer's body stays bytes only (`decoded` null), for a caller that reads the
  // bytes itself; the body of any other status is decoded as always.
  bool decodeSuccessBody = true;
};

// base + path as text (a base path is kept, nothing is resolved), then "?" (or "&" when the
// text already has a query) and the query with names and values fully percent-encoded.
QUrl joinUrl(const QString& base, const QString& path, const HttpQuery& query = {});

// One path segment with every character outside the unreserved set percent-encoded, so an
// outside value (an id from the server) cannot add segments, a query or a fragment.
QString percentEncodePathSegment(const QString& segment);

}  // namespace platform
