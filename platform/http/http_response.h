#pragma once

#include "platform/http/decoded_body.h"
#include "platform/http/http_request_headers.h"

#include <QByteArray>

namespace platform {

// A completed answer with a 2xx status.
struct HttpResponse {
  // Bodies from this size on are decoded on a worker thread; clients build their models of
  // such answers there too (isLarge()).
  static constexpr qsizetype kLargeBodyBytes = 64 * 1024;

  int status = 0;
  HttpHeaderList headers{};  // as received, in order
  QByteArray body{};         // raw bytes
  DecodedBody decoded{};     // the body as JSON, text or null

  bool isLarge() const { return body.size() >= kLargeBodyBytes; }
};

}  // namespace platform
