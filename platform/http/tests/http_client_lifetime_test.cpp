/*
 * Checks what becomes of requests when the client or the server is destroyed around them. The
 * tests start requests, wait until the server has seen them or their connection, destroy one side,
 * and then look at how the tasks end. That wait matters: without it the teardown could come before
 * anything was on the wire. A client that goes away has to end its requests as cancelled, a server
 * that goes away as a connection error.
 */
#include "platform/http/http_client.h"

#include "http_test_support.h"
#include "platform/async/live_task.h"
#include "platform/testing/wait_until.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace platform::testing {
namespace {

class HttpClientLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.route("GET", "/never", TestResponse::neverAnswer());
    server.route("GET", "/ok", TestResponse::json(200, Json{{"ok", true}}));
  }

  // As a fixture member it outlives the locals of each test body, so a client made there is gone
  // before its server.
  HttpsTestServer server;
};

TEST_F(HttpClientLifetimeTest, DestroyingTheClientCancelsRequestsInFlight) {
  auto client = clientFor(server);
  QCoro::Task<HttpResponse> waiting = client->send(HttpRequest::get("/never"));
  QCoro::Task<HttpResponse> second = client->send(HttpRequest::get("/never"));
  ASSERT_TRUE(server.waitForRequests(2));

  client.reset();

  // Each task has to end by itself with its own error, which still carries the request's address
  // although the client no longer exists.
  for (QCoro::Task<HttpResponse>* task : {&waiting, &second}) {
    try {
      waitForTask(std::move(*task));
      ADD_FAILURE() << "expected cancelled";
    } catch (const TransportError& error) {
      EXPECT_EQ(error.kind(), TransportErrorKind::cancelled);
      EXPECT_EQ(error.uri(), server.url("/never"));
    }
  }
}

TEST_F(HttpClientLifetimeTest, DestroyingTheClientWhileConnectingCancels) {
  // The server accepts the connection but never shakes hands, so no request can arrive; the test
  // therefore waits for a connection, not for a request.
  HttpsTestServer silent(HttpsTestServer::Mode::neverHandshake);
  auto client = clientFor(silent);
  QCoro::Task<HttpResponse> task = client->send(HttpRequest::get("/x"));
  // The connection is open and its handshake waits.
  ASSERT_TRUE(waitUntil([&] { return silent.connectionCount() == 1; }, 10s))
      << "the client's connection: " << silent.connectionCount() << " accepted";

  client.reset();

  try {
    waitForTask(std::move(task));
    ADD_FAILURE() << "expected cancelled";
  } catch (const TransportError& error) {
    EXPECT_EQ(error.kind(), TransportErrorKind::cancelled);
  }
}

// Counts the end of a request nobody awaits, whatever its outcome.
QCoro::Task<void> countEnd(QCoro::Task<HttpResponse> request, std::shared_ptr<int> ended) {
  (void)co_await attempt(std::move(request));
  // The counter is shared by value, so a frame that ends late still has a live object to count in.
  ++*ended;
}

// Nobody awaits these tasks; their frames end on their own once the client is gone.
TEST_F(HttpClientLifetimeTest, DroppedTasksEndSafelyWhenTheClientGoes) {
  auto client = clientFor(server);
  const auto ended = std::make_shared<int>(0);
  // The first request goes to /ok and may be finished before the client goes; the other two go to
  // /never and can end only through the teardown.
  for (int i = 0; i < 3; ++i) {
    (void)countEnd(client->send(HttpRequest::get(i == 0 ? QStringLiteral("/ok") : QStringLiteral("/never"))), ended);
  }
  ASSERT_TRUE(server.waitForRequests(3));
  client.reset();
  EXPECT_TRUE(waitUntil([&] { return *ended == 3; }, 10s)) << *ended << " of the 3 dropped requests ended";
}

TEST_F(HttpClientLifetimeTest, ContinuationMayDestroyTheClient) {
  // Ownership leaves the unique_ptr here, because the coroutine below deletes the client itself.
  // The QPointer turns null on deletion, which the last check relies on.
  QPointer<HttpClient> client = clientFor(server).release();
  auto useThenDrop = [](QPointer<HttpClient> owner) -> QCoro::Task<int> {
    const HttpResponse response = co_await owner->send(HttpRequest::get("/ok"));
    // This runs in the continuation of the client's own send(), so the client must not touch its
    // members after resuming the caller. The response is a local of this frame and stays readable.
    delete owner.data();
    co_return response.status;
  };

  EXPECT_EQ(waitForTask(useThenDrop(client)), 200);
  EXPECT_TRUE(client.isNull());
}

TEST_F(HttpClientLifetimeTest, ServerGoingAwayEndsTheRequest) {
  // Held by pointer so that the server can be destroyed while the request waits and the client
  // lives on.
  auto doomed = std::make_unique<HttpsTestServer>();
  doomed->route("GET", "/never", TestResponse::neverAnswer());
  auto client = clientFor(*doomed);
  QCoro::Task<HttpResponse> task = client->send(HttpRequest::get("/never"));
  ASSERT_TRUE(doomed->waitForRequests(1));

  doomed.reset();

  try {
    waitForTask(std::move(task));
    ADD_FAILURE() << "expected a connection error";
  } catch (const TransportError& error) {
    EXPECT_EQ(error.kind(), TransportErrorKind::connectionError) << error.detailLine().toStdString();
  }
  EXPECT_EQ(client->requestsInFlight(), 0);
}

}  // namespace
}  // namespace platform::testing
