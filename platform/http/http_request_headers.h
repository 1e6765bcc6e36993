#pragma once

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace platform {

using HttpHeader = std::pair<QByteArray, QByteArray>;
// Header name/value pairs in the order they were given (or received).
using HttpHeaderList = QList<HttpHeader>;

// Ordered request headers. Names compare case-insensitively; set() drops any earlier header of
// the same name and appends the new one, so the last writer decides both value and position.
class HttpRequestHeaders final {
 public:
  HttpRequestHeaders() = default;
  HttpRequestHeaders(std::initializer_list<HttpHeader> headers);
  explicit HttpRequestHeaders(const HttpHeaderList& headers);

  void set(const QByteArray& name, const QByteArray& value);
  void setAll(const HttpHeaderList& headers);
  void remove(const QByteArray& name);

  bool contains(const QByteArray& name) const;
  std::optional<QByteArray> value(const QByteArray& name) const;
  const HttpHeaderList& entries() const { return entries_; }
  QList<QByteArray> names() const;
  bool isEmpty() const { return entries_.isEmpty(); }
  qsizetype size() const { return entries_.size(); }

  friend bool operator==(const HttpRequestHeaders&, const HttpRequestHeaders&) = default;

 private:
  HttpHeaderList entries_;
};

// Case-insensitive comparison of header names (ASCII).
bool sameHeaderName(const QByteArray& a, const QByteArray& b);

// First value of `name` in an ordered list, absent when missing.
std::optional<QByteArray> headerValue(const HttpHeaderList& headers, const QByteArray& name);

}  // namespace platform
