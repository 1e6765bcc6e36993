// The shared request path of the backend clients, over real HTTPS on 127.0.0.1.

#include "services/backend_request.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "account_api_test_support.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "services/membership_api_exception.h"

namespace brisvale {
namespace {

using platform::testing::HttpsTestServer;
using platform::testing::TestResponse;
using Sender = backend_request::Sender<MembershipApiException>;

// Turns a transport failure into the membership client's own error. The name of the failure kind
// becomes the error code, which is where the "cancelled" expected below comes from.
MembershipApiException describe(const platform::TransportError& failure) {
  return MembershipApiException(failure.message(), platform::nameOf(failure.kind()), failure.statusCode());
}

class BackendRequestTest : public ::testing::Test {
 protected:
  BackendRequestTest() { platform::testing::failTestOnUnexpectedRequests(server); }

  // Each call builds a separate sender, so a test can destroy it while the server and the
  // credentials live on. The rules tell the shared sender how to build this client's errors, both
  // for a failed transport and for a missing credential.
  std::unique_ptr<Sender> makeSender() {
    platform::HttpClientOptions options;
    options.baseUrl = server.origin();
    options.tls = server.clientConfiguration();
    return std::make_unique<Sender>(
        credentials.tokens, std::move(options),
        Sender::Rules{.mapFailure = &describe, .missingCredential = &MembershipApiException::missingCredential});
  }

  HttpsTestServer server;
  testing::MemoryCredentials credentials;
};

TEST_F(BackendRequestTest, TheCredentialGoesOutAsABearerHeaderOnlyWhenAsked) {
  server.route("GET", "/api/me", TestResponse::json(200, platform::Json{{"ok", true}}));
  credentials.signIn(QStringLiteral("tok-1"));
  const auto sender = makeSender();
  EXPECT_EQ(platform::waitForTask(sender->sendAuthorized(platform::HttpRequest::get(QStringLiteral("/api/me")))),
            (platform::Json{{"ok", true}}));
  // Still signed in: send() leaves the stored credential out, so the second request must arrive
  // without the header.
  platform::waitForTask(sender->send(platform::HttpRequest::get(QStringLiteral("/api/me"))));
  // Stops the test here if a request is missing, since the lines below index both.
  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_EQ(server.requests()[0].header("Authorization"), QByteArray("Bearer tok-1"));
  EXPECT_FALSE(server.requests()[1].header("Authorization").has_value());
}

// The sender (with its HTTP client) goes away while the credential is still being read: the
// request ends as cancelled, in the client's own error, and nothing is sent.
TEST_F(BackendRequestTest, ASenderGoneDuringTheCredentialReadEndsTheRequestCancelled) {
  credentials.signIn(QStringLiteral("tok-1"));
  auto sender = makeSender();
  // A QCoro task starts running when it is called, so the credential read is already under way
  // when the sender is destroyed on the next line. The event loop has not turned in between.
  QCoro::Task<platform::Json> pending = sender->sendAuthorized(platform::HttpRequest::get(QStringLiteral("/api/me")));
  sender.reset();
  try {
    platform::waitForTask(std::move(pending));
    ADD_FAILURE() << "no error";
  } catch (const MembershipApiException& e) {
    // The code and message pass through describe(), which shows that a cancelled request is mapped
    // like other failures. There is no status code because no answer was received.
    EXPECT_EQ(e.code(), QStringLiteral("cancelled"));
    EXPECT_EQ(e.message(), QStringLiteral("The request was cancelled"));
    EXPECT_EQ(e.statusCode(), std::nullopt);
  }
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace brisvale
