/*
 * Builds up a request step by step, resolves its time limits against the client's and forms the
 * final URL. The setters work on a temporary and move it along the chain, so a named request has
 * to be passed through std::move() first.
 */
#include "platform/http/http_request.h"

namespace platform {

// An explicit zero is a set value and wins: with a default connect limit of 5000 ms, an override
// of 0 gives no limit, while an unset one gives 5000.
HttpTimeouts HttpTimeoutOverrides::applyTo(const HttpTimeouts& defaults) const {
  return HttpTimeouts{
      .connect = connect.value_or(defaults.connect),
      .send = send.value_or(defaults.send),
      .receive = receive.value_or(defaults.receive),
  };
}

HttpRequest::HttpRequest(QByteArray verb, QString target) : method(std::move(verb)), path(std::move(target)) {}

HttpRequest HttpRequest::withQuery(HttpQuery items) && {
  query = std::move(items);
  return std::move(*this);
}

HttpRequest HttpRequest::withHeader(const QByteArray& name, const QByteArray& value) && {
  headers.set(name, value);
  return std::move(*this);
}

HttpRequest HttpRequest::withHeaders(const HttpHeaderList& list) && {
  headers.setAll(list);
  return std::move(*this);
}

// Body setters replace each other; the last one called decides what is sent.
HttpRequest HttpRequest::withJson(Json json) && {
  body.emplace<Json>(std::move(json));
  return std::move(*this);
}

HttpRequest HttpRequest::withBody(QByteArray bytes) && {
  body.emplace<QByteArray>(std::move(bytes));
  return std::move(*this);
}

HttpRequest HttpRequest::withTimeouts(HttpTimeoutOverrides overrides) && {
  timeouts = overrides;
  return std::move(*this);
}

HttpRequest HttpRequest::withMaxBodyBytes(qint64 bytes) && {
  maxBodyBytes = bytes;
  return std::move(*this);
}

HttpRequest HttpRequest::withRawSuccessBody() && {
  decodeSuccessBody = false;
  return std::move(*this);
}

// No slash is added between base and path. Path "/a?x=1" with the pair q, "b&c" ends as
// "/a?x=1&q=b%26c".
QUrl joinUrl(const QString& base, const QString& path, const HttpQuery& query) {
  QString text = base + path;
  if (!query.isEmpty()) {
    QByteArray encoded;
    for (const auto& [name, value] : query) {
      if (!encoded.isEmpty()) {
        encoded += '&';
      }
      encoded += QUrl::toPercentEncoding(name);
      encoded += '=';
      encoded += QUrl::toPercentEncoding(value);
    }
    text += (text.contains(u'?') ? u'&' : u'?');
    text += QString::fromLatin1(encoded);
  }
  return QUrl(text, QUrl::TolerantMode);
}

QString percentEncodePathSegment(const QString& segment) {
  return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

}  // namespace platform
