#pragma once

#include "platform/http/decoded_body.h"
#include "platform/http/http_request_headers.h"

#include <QByteArray>

namespace platform {

// A completed answer with a 2xx status.
struct HttpResponse {
  int status = 0;
  HttpHeaderList headers{};  // as received, in order
  QByteArray body{};         // raw bytes
  DecodedBody decoded{};     // the body as JSON, text or null
};

}  // namespace platform
