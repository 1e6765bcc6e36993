#include "platform/http/http_client.h"

#include "http_test_support.h"
#include "platform/testing/wait_until.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>

namespace platform::testing {
namespace {

void processEventsFor(std::chrono::milliseconds duration) { runEventsFor(duration); }

class HttpClientLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.route("GET", "/never", TestResponse::neverAnswer());
    server.route("GET", "/ok", TestResponse::json(200, Json{{"ok", true}}));
  }

  HttpsTestServer server;
};

TEST_F(HttpClientLifetimeTest, DestroyingTheClientCancelsRequestsInFlight) {
  auto client = clientFor(server);
  QCoro::Task<HttpResponse> waiting = client->send(HttpRequest::get("/never"));
  QCoro::Task<HttpResponse> second = client->send(HttpRequest::get("/never"));
  ASSERT_TRUE(server.waitForRequests(2));

  client.reset();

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
  HttpsTestServer silent(HttpsTestServer::Mode::neverHandshake);
  auto client = clientFor(silent);
  QCoro::Task<HttpResponse> task = client->send(HttpRequest::get("/x"));
  processEventsFor(50ms);

  client.reset();

  try {
    waitForTask(std::move(task));
    ADD_FAILURE() << "expected cancelled";
  } catch (const TransportError& error) {
    EXPECT_EQ(error.kind(), TransportErrorKind::cancelled);
  }
}

// Nobody awaits these tasks; their frames end on their own once the client is gone.
TEST_F(HttpClientLifetimeTest, DroppedTasksEndSafelyWhenTheClientGoes) {
  auto client = clientFor(server);
  for (int i = 0; i < 3; ++i) {
    (void)client->send(HttpRequest::get(i == 0 ? QStringLiteral("/ok") : QStringLiteral("/never")));
  }
  ASSERT_TRUE(server.waitForRequests(3));
  client.reset();
  processEventsFor(50ms);
  SUCCEED();
}

TEST_F(HttpClientLifetimeTest, ContinuationMayDestroyTheClient) {
  QPointer<HttpClient> client = clientFor(server).release();
  auto useThenDrop = [](QPointer<HttpClient> owner) -> QCoro::Task<int> {
    const HttpResponse response = co_await owner->send(HttpRequest::get("/ok"));
    delete owner.data();
    co_return response.status;
  };

  EXPECT_EQ(waitForTask(useThenDrop(client)), 200);
  EXPECT_TRUE(client.isNull());
}

TEST_F(HttpClientLifetimeTest, ServerGoingAwayEndsTheRequest) {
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
