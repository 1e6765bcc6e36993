/*
 * Keeps headers in an ordered list where a name occurs once, whatever its case. Every insertion,
 * from the constructors too, goes through set(), which upholds that rule.
 */
#include "platform/http/http_request_headers.h"

namespace platform {

bool sameHeaderName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A received list may hold a name several times; the earliest entry wins here.
std::optional<QByteArray> headerValue(const HttpHeaderList& headers, const QByteArray& name) {
  for (const auto& [key, value] : headers) {
    if (sameHeaderName(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

HttpRequestHeaders::HttpRequestHeaders(std::initializer_list<HttpHeader> headers) {
  for (const auto& [name, value] : headers) {
    set(name, value);
  }
}

HttpRequestHeaders::HttpRequestHeaders(const HttpHeaderList& headers) { setAll(headers); }

// With A:1, B:2 stored, setting a:3 leaves B:2, a:3: the old entry goes, and the new spelling is
// kept.
void HttpRequestHeaders::set(const QByteArray& name, const QByteArray& value) {
  remove(name);
  entries_.append({name, value});
}

void HttpRequestHeaders::setAll(const HttpHeaderList& headers) {
  for (const auto& [name, value] : headers) {
    set(name, value);
  }
}

void HttpRequestHeaders::remove(const QByteArray& name) {
  entries_.removeIf([&](const HttpHeader& entry) { return sameHeaderName(entry.first, name); });
}

// A header with an empty value still counts as present, since only nullopt means missing.
bool HttpRequestHeaders::contains(const QByteArray& name) const { return value(name).has_value(); }

std::optional<QByteArray> HttpRequestHeaders::value(const QByteArray& name) const {
  return headerValue(entries_, name);
}

QList<QByteArray> HttpRequestHeaders::names() const {
  QList<QByteArray> result;
  result.reserve(entries_.size());
  for (const auto& entry : entries_) {
    result.append(entry.first);
  }
  return result;
}

}  // namespace platform
