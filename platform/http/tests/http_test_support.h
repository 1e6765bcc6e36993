/*
 * Shared helpers for tests that run an HttpClient against the local HttpsTestServer. A test sets
 * up its server, gets a client from clientFor, then either waits for send itself or hands the
 * request to failureOf when it should fail. ownHeaderNames works on the server's side, on a
 * request the server recorded.
 */
#pragma once

#include "platform/async/wait_for.h"
#include "platform/http/http_client.h"
#include "platform/http/testing/https_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace platform::testing {

using namespace std::chrono_literals;

// All three parameters have the same type, so the compiler does not notice swapped values; the
// order is connect, send, receive.
inline HttpTimeouts limits(std::chrono::milliseconds connect, std::chrono::milliseconds send,
                           std::chrono::milliseconds receive) {
  return HttpTimeouts{.connect = connect, .send = send, .receive = receive};
}

// A client on `server` that trusts the test CA.
inline std::unique_ptr<HttpClient> clientFor(const HttpsTestServer& server, HttpTimeouts timeouts = limits(5s, 5s, 5s),
                                             HttpHeaderList defaultHeaders = {}) {
  return std::make_unique<HttpClient>(HttpClientOptions{
      .baseUrl = server.origin(),
      .timeouts = timeouts,
      .defaultHeaders = std::move(defaultHeaders),
      .tls = server.clientConfiguration(),
  });
}

// The TransportError a request ends with; a test failure (and absent) when it succeeds.
inline std::optional<TransportError> failureOf(HttpClient& client, HttpRequest request) {
  try {
    const HttpResponse response = waitForTask(client.send(std::move(request)));
    // ADD_FAILURE records the failure without leaving the function, so control goes on to the
    // empty result below.
    ADD_FAILURE() << "expected a TransportError, got status " << response.status;
  } catch (const TransportError& error) {
    // Only a TransportError is turned into a result; another exception type passes through to the
    // caller.
    return error;
  }
  return std::nullopt;
}

// The request's header names without those Qt adds on its own.
inline QList<QByteArray> ownHeaderNames(const RecordedRequest& request) {
  // A name in this list is left out even when the test set that header itself.
  static const QList<QByteArray> stack{"Host",       "Connection",    "Accept-Encoding", "Accept-Language",
                                       "User-Agent", "Content-Length"};
  QList<QByteArray> names;
  for (const QByteArray& name : request.headerNames()) {
    const bool fromStack =
        std::any_of(stack.begin(), stack.end(), [&](const QByteArray& own) { return sameHeaderName(own, name); });
    if (!fromStack) {
      names.append(name);
    }
  }
  return names;
}

}  // namespace platform::testing
