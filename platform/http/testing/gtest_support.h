#pragma once

// For test code only (needs GoogleTest).

#include "platform/http/testing/https_test_server.h"

#include <gtest/gtest.h>

namespace platform::testing {

// Makes every request that matches no route fail the running test.
inline void failTestOnUnexpectedRequests(HttpsTestServer& server) {
  server.setUnexpectedRequestHandler([](const RecordedRequest& request) {
    ADD_FAILURE() << "unexpected request " << request.method.toStdString() << ' ' << request.target.toStdString();
  });
}

}  // namespace platform::testing
