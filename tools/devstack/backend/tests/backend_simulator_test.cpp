/*
 * Runs the simulated backend over real HTTPS and checks what client tests rely on: node lists,
 * profiles, scripted faults, held requests and an outage. The fixture starts a simulator inside
 * the test process and points an HTTP client at it, so a test can script the server between two
 * requests. Hit counters then show which requests reached an endpoint. The last test starts the
 * separate executable instead, and reaches it only through its port and the CA file it writes.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

#include "platform/async/wait_for.h"
#include "platform/http/http_client.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "platform/http/tls_configuration.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/vpn_area.h"

namespace devstack {
namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Json;
using platform::TransportError;

class BackendSimulatorTest : public ::testing::Test {
 protected:
  // Makes a request the server does not expect fail the test, so a mistyped path is noticed.
  BackendSimulatorTest() { platform::testing::failTestOnUnexpectedRequests(sim_.server()); }

  // Throws TransportError for a failing status, so callers that expect a failure need a try block.
  HttpResponse get(const QString& path) { return platform::waitForTask(client_.send(HttpRequest::get(path)), 10s); }

  // An empty token sends no Authorization header at all, which is how a test gets the
  // missing-credential answer and not the invalid-token one.
  HttpResponse postProfile(const Json& body, const QByteArray& token = "tok") {
    HttpRequest request = HttpRequest::post(QStringLiteral("/api/profile")).withJson(body);
    if (!token.isEmpty()) request = std::move(request).withHeader("Authorization", "Bearer " + token);
    return platform::waitForTask(client_.send(std::move(request)), 10s);
  }

  // The status and body of a request that may fail with a status outside 2xx.
  std::pair<int, Json> profileAnswer(const Json& body, const QByteArray& token = "tok") {
    try {
      const HttpResponse r = postProfile(body, token);
      return {r.status, r.decoded.json()};
    } catch (const TransportError& e) {
      // Status 0 stands for a failure without an HTTP status.
      return {e.statusCode().value_or(0), e.body().json()};
    }
  }

  // Declared before client_, whose address and TLS settings come from the running simulator.
  BackendSimulator sim_;
  HttpClient client_{platform::HttpClientOptions{
      .baseUrl = sim_.origin(), .timeouts = {5s, 5s, 5s}, .tls = sim_.clientConfiguration()}};
};

TEST_F(BackendSimulatorTest, ServesBothListFormsFromTheSameLines) {
  const Json v2 = get(QStringLiteral("/api/nodes?api_version=2")).decoded.json();
  EXPECT_EQ(v2["api_version"], 2);
  ASSERT_TRUE(v2["lines"].is_array());
  // The newer form groups entry points under lines and the older one is a flat array, so the
  // candidates of all lines must add up to the length of the older list.
  std::size_t entryPoints = 0;
  for (const Json& line : v2["lines"]) entryPoints += line["candidates"].size();

  const Json legacy = get(QStringLiteral("/api/nodes")).decoded.json();
  ASSERT_TRUE(legacy.is_array());
  EXPECT_EQ(legacy.size(), entryPoints);
  EXPECT_EQ(legacy[0]["id"], "hk-01");
  EXPECT_EQ(legacy[0]["endpoint_ip"], "203.0.113.10");
  EXPECT_EQ(legacy[0]["wg_port"], 51820);
  EXPECT_EQ(get(QStringLiteral("/health")).status, 200);
  // Both forms share one path and differ in the query, yet are counted under separate names, one
  // hit each.
  EXPECT_EQ(sim_.hits(VpnArea::kNodesV2), 1);
  EXPECT_EQ(sim_.hits(VpnArea::kNodesLegacy), 1);
}

TEST_F(BackendSimulatorTest, ScriptedFailuresComeInOrderThenTheDataAgain) {
  // The failures queue up: one 503, then two malformed answers, then real data, which makes the
  // four requests below.
  sim_.failNext(VpnArea::kNodesV2, serverError(503));
  sim_.failNext(VpnArea::kNodesV2, malformedJson(), 2);
  const QString v2 = QStringLiteral("/api/nodes?api_version=2");
  try {
    get(v2);
    // Reached only when the request did not throw.
    FAIL() << "expected 503";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.statusCode(), 503);
  }
  // A malformed answer arrives with a success status, so nothing is thrown and the body is left as
  // text.
  EXPECT_TRUE(get(v2).decoded.isText());
  EXPECT_TRUE(get(v2).decoded.isText());
  EXPECT_TRUE(get(v2).decoded.isObject());

  // Unlike failNext(), this stays until clearFaults(), so both rounds of the loop get it. The
  // error travels in a 200 answer, so the test reads the body and not the status.
  sim_.setFault(VpnArea::kProfile, deviceLimitReached(200));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(profileAnswer({{"device_id", "d"}, {"node_id", "hk-01"}}).second["error"], "err_device_limit_reached");
  }
  sim_.clearFaults();
  // No token was registered in this test, and "tok" is still accepted.
  EXPECT_EQ(profileAnswer({{"device_id", "d"}, {"node_id", "hk-01"}}).first, 200);
}

TEST_F(BackendSimulatorTest, ProfileChecksCredentialAndNode) {
  const Json ok = {{"device_id", "dev-1"}, {"node_id", "hk-01"}, {"name", "PC"}};
  EXPECT_EQ(profileAnswer(ok, "").second["error"], "err_auth_required");
  // From here on only the registered token passes, so "other" is refused.
  sim_.state().acceptToken(QStringLiteral("tok"));
  EXPECT_EQ(profileAnswer(ok, "other").second["error"], "err_invalid_token");
  // An unknown node and a known one that the user may not use give different errors.
  EXPECT_EQ(profileAnswer({{"device_id", "dev-1"}, {"node_id", "nope"}}).second["error"], "err_node_not_found");
  EXPECT_EQ(profileAnswer({{"device_id", "dev-1"}, {"node_id", "de-01"}}).second["error"], "err_node_not_allowed");
  EXPECT_EQ(profileAnswer({{"node_id", "hk-01"}}).first, 400);

  const auto [status, first] = profileAnswer(ok);
  ASSERT_EQ(status, 200);
  EXPECT_EQ(first["endpoint"], "203.0.113.10:51820");
  EXPECT_EQ(first["name"], "PC");
  EXPECT_EQ(first["reused"], false);
  EXPECT_FALSE(first["client_private_key"].get<std::string>().empty());
  // The same device and node get the earlier profile back with the same private key, marked as
  // reused.
  const Json second = profileAnswer(ok).second;
  EXPECT_EQ(second["reused"], true);
  EXPECT_EQ(second["client_private_key"], first["client_private_key"]);
  // Six requests so far named dev-1, but the four refused ones are not counted.
  EXPECT_EQ(sim_.vpn().profilesServed(QStringLiteral("dev-1")), 2);

  // The patch is laid over the generated profile: null removes a key, and another value replaces
  // or adds one.
  sim_.vpn().setProfilePatch({{"mtu", nullptr}, {"dedicated_ip", "yes"}});
  const Json patched = profileAnswer(ok).second;
  EXPECT_FALSE(patched.contains("mtu"));
  EXPECT_EQ(patched["dedicated_ip"], "yes");
}

TEST_F(BackendSimulatorTest, AHeldRequestGetsItsOwnAnswerOnReleaseAndADownBackendAnswersNothing) {
  // The hold must be set before the request is sent, as it applies to the next one to arrive.
  auto held = sim_.holdNext(VpnArea::kNodesLegacy);
  std::optional<HttpResponse> answer;
  // Takes both arguments by reference and keeps them across the suspension, so they must outlive
  // the running task.
  auto fetch = [](HttpClient& client, std::optional<HttpResponse>& into) -> QCoro::Task<void> {
    into = co_await client.send(HttpRequest::get(QStringLiteral("/api/nodes")));
  };
  QCoro::Task<void> running = fetch(client_, answer);
  // Waits until the server has the request, so the checks below look at a request that is really
  // held and not one still on its way.
  ASSERT_TRUE(sim_.server().waitForRequests(1));
  EXPECT_TRUE(held->hasArrived());
  EXPECT_FALSE(answer.has_value());
  // Must come before the wait on the task, which would otherwise run into its 10 second limit.
  held->release();
  platform::waitForTask(std::move(running), 10s);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->decoded.json().is_array());
  // Only the next request was held.
  EXPECT_TRUE(get(QStringLiteral("/api/nodes")).decoded.json().is_array());

  sim_.setDown(true);
  try {
    get(QStringLiteral("/health"));
    FAIL() << "expected a transport failure";
  } catch (const TransportError& e) {
    // No HTTP answer came back, so the error carries no status.
    EXPECT_FALSE(e.statusCode().has_value());
  }
  // The request made while the backend was down is not counted as a hit.
  EXPECT_EQ(sim_.hits(QString::fromLatin1(BackendSimulator::kHealth)), 0);
  sim_.setDown(false);
  EXPECT_EQ(get(QStringLiteral("/health")).status, 200);
}

// The executable as scripts/run starts it: CA in the state folder, listening on the given port.
TEST(BackendSimExecutableTest, ServesHttpsOnTheGivenPortWithItsCa) {
  // Declared before the process, so the folder is removed only after the process object is gone.
  QTemporaryDir state;
  ASSERT_TRUE(state.isValid());
  const platform::testing::ReservedLoopbackPort reserved;
  const quint16 port = reserved.port();
  QProcess sim;
  sim.start(QStringLiteral(DEVSTACK_BACKEND_SIM_EXE),
            {QStringLiteral("--state"), state.path(), QStringLiteral("--port"), QString::number(port)});
  ASSERT_TRUE(sim.waitForStarted(5000));
  // The first output is the sign that the program is ready; the port and the CA file are used only
  // after it. The error output is shown if it never comes.
  ASSERT_TRUE(sim.waitForReadyRead(20000)) << sim.readAllStandardError().toStdString();
  EXPECT_TRUE(sim.readAllStandardOutput().contains("backend-sim: https://127.0.0.1:"));

  // The client must be given the program's own CA, or it would reject the server certificate.
  const auto tls = platform::tlsConfigurationWithExtraCa(state.filePath(QStringLiteral("ca.pem")));
  ASSERT_TRUE(tls.has_value());
  HttpClient client(platform::HttpClientOptions{
      .baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(port), .timeouts = {5s, 5s, 5s}, .tls = tls});
  const HttpResponse health = platform::waitForTask(client.send(HttpRequest::get(QStringLiteral("/health"))), 10s);
  EXPECT_EQ(health.decoded.json()["status"], "ok");
  // A second request on the same kept-alive connection, and a larger answer through the relay.
  const HttpResponse lines =
      platform::waitForTask(client.send(HttpRequest::get(QStringLiteral("/api/nodes?api_version=2"))), 10s);
  // Compares with the sample data linked into this test, so changing the number of sample lines
  // needs no edit here.
  EXPECT_EQ(lines.decoded.json()["lines"].size(), sampleLines().size());

  // Asks the program to close and then expects it to exit by itself within five seconds.
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(5000));
}

}  // namespace
}  // namespace devstack
