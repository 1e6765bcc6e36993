/*
 * Runs whole connectivity probes against a local HTTPS server, with fake name lookup and a fake
 * network state. A probe first asks which networks exist, then runs its lookup and requests, picks
 * an exit address from the echo answer, and may look up that address's location. The route purpose
 * decides which checks run and which of them count towards the verdict. Tests replace routes,
 * modes or timings first and then call probe(), which builds its service from the current values.
 * The last tests check the built-in endpoints and, on a virtual clock, the initial delays.
 */
#include "services/connectivity_probe_service.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>
#include <chrono>
#include <memory>

#include "platform/async/real_scheduler.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "probe_test_doubles.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using platform::testing::HttpsTestServer;
using platform::testing::TestResponse;
using testing::FakeConnectivity;
using testing::FakeResolver;
using Kind = ConnectivityProbeFailureKind;

// Every check of a probe makes a fresh connection with a TLS handshake. The checks meant to be
// answered get limits a loaded machine never reaches; only the checks meant to time out get a
// short one, so the tests that wait for them stay short.
constexpr auto kAnswered = 60s;
constexpr auto kTimesOut = 1000ms;
// The limit of a request class in which one check times out while the others must be answered:
// long enough for their handshakes on a loaded machine.
constexpr auto kTimesOutBesideAnswers = 5s;

// The id and endpoint reappear in the expected JSON below. The port shown there is not set here.
NodeInfo probeNode() {
  NodeInfo node;
  node.id = "hk-01";
  node.endpointIp = "198.51.100.4";
  return node;
}

// Measured times replaced by 0 and the start by a fixed time, so results compare byte for byte.
ConnectivityProbeResult normalised(ConnectivityProbeResult r) {
  static const QRegularExpression latency(QStringLiteral("latency_ms=\\d+"));
  r.checkedAt = *platform::parseIso(u"2026-06-26T08:00:00Z");
  r.detail.replace(latency, QStringLiteral("latency_ms=0"));
  r.diagnostics.rawDetails.replace(latency, QStringLiteral("latency_ms=0"));
  // Only latencies that are present become 0. An absent one stays null, so the byte comparison
  // still tells a check that was measured from one that was not.
  for (auto* field : {&r.displayLatencyMs, &r.diagnostics.backendApiLatencyMs, &r.diagnostics.domesticSiteLatencyMs,
                      &r.diagnostics.exitIpLatencyMs, &r.diagnostics.dnsLatencyMs}) {
    if (*field) *field = 0;
  }
  return r;
}

// Answers all checks successfully by default, so a test replaces just the route it wants to go
// wrong. GoogleTest builds a new fixture for each test, which keeps request records and changed
// routes from leaking into the next one.
class ConnectivityProbeTest : public ::testing::Test {
 protected:
  ConnectivityProbeTest() {
    // A request to a path without a route fails the test, so a wrongly built URL cannot go
    // unnoticed.
    platform::testing::failTestOnUnexpectedRequests(server);
    server.route("GET", "/health", TestResponse::empty(200));
    server.route("GET", "/", TestResponse::text(200, "<html>首页</html>", "text/html; charset=utf-8"));
    server.route("GET", "/echo/ip", TestResponse::text(200, "203.0.113.9\n"));
    server.route("GET", "/echo/geoip/203.0.113.9",
                 TestResponse::json(200, platform::parseJson(R"({"country": " Japan ", "province": "Tokyo-to",
                   "city": "Tokyo", "asn": 64500, "organization": "Example Net"})")));
    server.route("GET", "/generate_204", TestResponse::empty(204));
    server.route("GET", "/geo2/203.0.113.9",
                 TestResponse::json(200, platform::parseJson(R"({"success": true, "country": "Japan"})")));
  }

  // No URL is given for the first location service. The probe derives it from the echo URL, which
  // is why its route above is /echo/geoip/ followed by the address. A test that moves ipEchoUrl
  // moves that service too.
  ConnectivityProbeEndpoints endpoints() const {
    ConnectivityProbeEndpoints e;
    e.healthUrl = server.url("/health");
    e.domesticSiteUrl = server.url("/");
    e.dnsHost = "cn-site.test";
    e.ipEchoUrl = server.url("/echo");
    e.ipEchoLabel = "echo";
    e.http204Url = server.url("/generate_204");
    e.http204Label = "gen204";
    e.firstGeoSource = "geo-one";
    e.secondGeoUrl = server.url("/geo2");
    e.secondGeoSource = "geo-two";
    return e;
  }

  // Makes a new service for each call, so changes to timings, resolver or connectivity take effect
  // at the next probe and no result is carried over. The service stays alive until the task has
  // finished.
  ConnectivityProbeResult probe(RoutePurpose purpose, ConnectivityProbeEndpoints e) {
    ConnectivityProbeService service(std::move(e), timings, resolver, connectivity, scheduler,
                                     server.clientConfiguration());
    return platform::waitForTask(service.probe(probeNode(), purpose, "session-1"));
  }
  ConnectivityProbeResult probe(RoutePurpose purpose) { return probe(purpose, endpoints()); }

  int hits(const QByteArray& path) const { return static_cast<int>(server.requestsTo("GET", path).size()); }

  // Declared before resolver, which takes it in its initializer.
  platform::RealScheduler scheduler;
  HttpsTestServer server{HttpsTestServer::Mode::https};
  FakeResolver resolver{scheduler};
  FakeConnectivity connectivity;
  // The initial delays are zero, so a test does not wait before its checks start.
  ConnectivityProbeTimings timings{.outboundInitialDelay = 0ms,
                                   .initialDelay = 0ms,
                                   .outboundRequestTimeout = kAnswered,
                                   .requestTimeout = kAnswered,
                                   .dnsTimeout = kAnswered,
                                   .geoTimeout = kAnswered};
};

TEST_F(ConnectivityProbeTest, OutboundLineWithEveryCheckPassing) {
  const auto result = probe(RoutePurpose::outbound);
  // The configured host is looked up exactly once.
  EXPECT_EQ(resolver.hosts, QStringList{"cn-site.test"});
  EXPECT_EQ(hits("/"), 0);  // the website belongs to the domestic set
  // The echo answered with a good status, so the 204 check, its stand-by, is not needed.
  EXPECT_EQ(hits("/generate_204"), 0);
  // The first location service gave something to display, so the second is not asked.
  EXPECT_EQ(hits("/geo2/203.0.113.9"), 0);
  EXPECT_EQ(result.userMessage(), "已连接 · 国际线路可用");
  // The whole JSON is compared as text, including the order of its keys. The website was not
  // requested, so its status is null and the breakdown shows it as ✗ without harming the verdict.
  // The diagnostics repeat the detail lines except for the closing breakdown.
  const char* expected =
      R"({"node_id":"hk-01","target":"international","ok":true,"failure_kind":"none","exit_ip":"203.0.113.9",)"
      R"("backend_status":200,"external_status":200,"domestic_status":null,"checked_at":"2026-06-26T08:00:00.000Z",)"
      R"("detail":"connectivity=[ethernet]\ndns lookup cn-site.test ok latency_ms=0\nbackend status=200 latency_ms=0\n)"
      R"(echo status=200 latency_ms=0\nprobe_breakdown=backend=✓ domestic=✗ exit=✓ dns=✓\n",)"
      R"("display_latency_ms":0,"exit_country":"Japan","exit_region":"Tokyo-to","exit_city":"Tokyo",)"
      R"("exit_asn":"64500","exit_isp":"Example Net","geo_source":"geo-one","geo_lookup_failed":false,)"
      R"("diagnostics":{"node_id":"hk-01","endpoint":"198.51.100.4","port":51820,"target_type":"international",)"
      R"("vpn_stage":null,"tunnel_running":null,"system_vpn_active":null,"backend_api_ok":true,)"
      R"("backend_api_latency_ms":0,"domestic_site_ok":false,"domestic_site_latency_ms":null,"exit_ip_ok":true,)"
      R"("exit_ip":"203.0.113.9","exit_ip_latency_ms":0,"dns_ok":true,"dns_latency_ms":0,"failure_kind":"none",)"
      R"("failure_stage":"probe","user_message":"已连接 · 国际线路可用",)"
      R"("raw_details":"connectivity=[ethernet]\ndns lookup cn-site.test ok latency_ms=0\n)"
      R"(backend status=200 latency_ms=0\necho status=200 latency_ms=0\n"},"route_purpose":"outbound"})";
  EXPECT_EQ(platform::dumpJson(normalised(result).toJson()), expected);
}

TEST_F(ConnectivityProbeTest, OutboundBackendDownStillConnects) {
  // On this line the backend does not decide the verdict. Even an answered 503 is recorded as
  // backendTimeout while ok stays true and the user sees the normal text.
  server.route("GET", "/health", TestResponse::empty(503));
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.failureKind, Kind::backendTimeout);
  EXPECT_EQ(result.backendStatus, 503);
  EXPECT_EQ(result.userMessage(), "已连接 · 国际线路可用");
  EXPECT_TRUE(result.detail.contains("backend status=503 latency_ms="));
}

TEST_F(ConnectivityProbeTest, OutboundEchoErrorStatusRunsThe204Check) {
  // The error status makes the echo unfit as proof of outside access, so the 204 request supplies
  // externalStatus. The address in the echo's body is still used.
  server.route("GET", "/echo/ip", TestResponse::text(500, "203.0.113.9"));
  server.route("GET", "/generate_204", TestResponse::empty(204));
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_EQ(hits("/generate_204"), 1);
  EXPECT_EQ(result.externalStatus, 204);
  EXPECT_EQ(result.exitIp, "203.0.113.9");  // the body counts whatever the status
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.detail.contains("echo status=500 latency_ms="));
  EXPECT_TRUE(result.detail.contains("gen204 status=204 latency_ms="));
}

TEST_F(ConnectivityProbeTest, OutboundEverythingTimedOutIsNoHandshake) {
  // The name lookup keeps its long limit of its own, so DNS succeeds while all the requests fail.
  // That combination is what leads to noHandshakeSuspected.
  timings.outboundRequestTimeout = kTimesOut;  // every request of the line times out
  server.route("GET", "/health", TestResponse::neverAnswer());
  server.route("GET", "/echo/ip", TestResponse::neverAnswer());
  server.route("GET", "/generate_204", TestResponse::stallAfterHeaders(200, 10));  // head, then nothing
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failureKind, Kind::noHandshakeSuspected);
  EXPECT_EQ(result.userMessage(), "线路未就绪，可能未完成握手，请切换线路");
  EXPECT_TRUE(result.diagnostics.dnsOk);
  EXPECT_FALSE(result.backendStatus);
  // The 204 route did send a head with status 200, but an answer whose body never finishes sets no
  // status.
  EXPECT_FALSE(result.externalStatus);
  EXPECT_TRUE(result.detail.contains("backend timeout: "));
  EXPECT_TRUE(result.detail.contains("echo timeout: "));
  EXPECT_TRUE(result.detail.contains("gen204 timeout: "));
  EXPECT_TRUE(result.geoLookupFailed);  // no exit address: no geo request
  EXPECT_EQ(hits("/echo/geoip/203.0.113.9"), 0);
}

// One way for the lookup to fail, with the detail line it must leave.
struct DnsCase {
  FakeResolver::Mode mode;
  const char* line;
};

TEST_F(ConnectivityProbeTest, DnsFailureWithWorkingExitIsDnsTrouble) {
  // Each kind of failure gets its own label, yet all end in the same verdict. An answer without
  // addresses counts as an error too. The 1000 ms in the last row is kTimesOut written out, so the
  // two have to change together.
  const std::vector<DnsCase> cases = {
      {FakeResolver::Mode::socketError, "dns socket: Host not found\n"},
      {FakeResolver::Mode::otherError, "dns err: bad name\n"},
      {FakeResolver::Mode::emptyAnswer, "dns err: no address for cn-site.test\n"},
      {FakeResolver::Mode::hang, "dns timeout: no answer within 1000 ms\n"},
  };
  timings.dnsTimeout = kTimesOut;  // the hanging lookup's limit
  for (const auto& c : cases) {
    resolver.mode = c.mode;
    const auto result = probe(RoutePurpose::outbound);
    // The exit works in all these rows, so the failed lookup alone turns the verdict.
    EXPECT_FALSE(result.ok) << c.line;
    EXPECT_EQ(result.failureKind, Kind::dnsTimeout) << c.line;
    EXPECT_EQ(result.userMessage(), "DNS 解析异常，可尝试切换线路") << c.line;
    EXPECT_TRUE(result.detail.contains(QString::fromUtf8(c.line))) << result.detail.toStdString();
    EXPECT_FALSE(result.diagnostics.dnsOk);
    // The time is recorded for failed lookups as well.
    EXPECT_TRUE(result.diagnostics.dnsLatencyMs);
  }
}

TEST_F(ConnectivityProbeTest, ChinaLineNeedsDnsAndTheWebsiteOnly) {
  // The echo drops the connection, which would matter on an international line. Here the verdict
  // must stay good without any exit address.
  server.route("GET", "/echo/ip", TestResponse::closeWithoutAnswer());
  const auto result = probe(RoutePurpose::unknownCn);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.failureKind, Kind::none);
  EXPECT_EQ(result.target, ConnectivityProbeTarget::domestic);
  EXPECT_EQ(result.domesticStatus, 200);
  EXPECT_FALSE(result.externalStatus);
  // No location lookup was due on this line, so it does not count as failed. On an outbound line a
  // missing exit address does.
  EXPECT_FALSE(result.geoLookupFailed);
  EXPECT_FALSE(result.geoSource);
  EXPECT_EQ(hits("/echo/geoip/203.0.113.9"), 0);
  EXPECT_EQ(hits("/geo2/203.0.113.9"), 0);
  EXPECT_EQ(result.userMessage(), "已连接 · 中国线路可用");
  EXPECT_TRUE(result.detail.contains("echo socket: ")) << result.detail.toStdString();
  // The breakdown reports the failed exit even though the verdict ignores it.
  EXPECT_TRUE(result.detail.endsWith("probe_breakdown=backend=✓ domestic=✓ exit=✗ dns=✓\n"));
  EXPECT_EQ(result.diagnostics.exitIpOk, false);
  EXPECT_TRUE(result.diagnostics.domesticSiteLatencyMs);
}

TEST_F(ConnectivityProbeTest, ChinaLineWithFailingWebsite) {
  server.route("GET", "/", TestResponse::empty(500));
  const auto result = probe(RoutePurpose::returnCn);
  EXPECT_FALSE(result.ok);
  // A website that answers with an error status gives partialConnectivity. The next test leaves it
  // unanswered and gets domesticTimeout instead.
  EXPECT_EQ(result.failureKind, Kind::partialConnectivity);
  EXPECT_EQ(result.userMessage(), "中国线路访问异常，请切换线路");
  EXPECT_EQ(result.domesticStatus, 500);
  EXPECT_TRUE(result.detail.contains("domestic status=500 latency_ms="));
}

TEST_F(ConnectivityProbeTest, TestLineWhoseWebsiteTimesOut) {
  timings.requestTimeout = kTimesOutBesideAnswers;  // the website's, and the backend's and echo's
  // Only the website hangs. The other requests share its limit, so that limit has to leave them
  // room to be answered.
  server.route("GET", "/", TestResponse::neverAnswer());
  const auto result = probe(RoutePurpose::testing);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failureKind, Kind::domesticTimeout);
  EXPECT_EQ(result.userMessage(), "线路验证超时，请重试或切换线路");
  EXPECT_EQ(result.routePurpose, RoutePurpose::testing);
  // Test lines also look the exit up.
  EXPECT_EQ(result.geoSource, "geo-one");
  EXPECT_EQ(result.exitCountry, "Japan");
}

TEST_F(ConnectivityProbeTest, TestLineWithBackendDownStillConnects) {
  server.route("GET", "/health", TestResponse::closeWithoutAnswer());
  const auto result = probe(RoutePurpose::testing);
  // A dropped backend connection is noted in failureKind but does not turn the verdict, as on an
  // outbound line. The user text names no region for a test line.
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.failureKind, Kind::backendTimeout);
  EXPECT_EQ(result.userMessage(), "已连接 · 线路可用");
}

TEST_F(ConnectivityProbeTest, NoNetworkMakesNoRequest) {
  // With "none" as the sole entry the probe stops after the network query, before any lookup or
  // request.
  connectivity.kinds = {"none"};
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_TRUE(resolver.hosts.isEmpty());
  // An early stop gives a shorter result: endpoint and port are null and there is no route_purpose
  // at the end. The latencies in the diagnostics are null, while display_latency_ms is still 0.
  const char* expected =
      R"({"node_id":"hk-01","target":"international","ok":false,"failure_kind":"noNetwork","exit_ip":null,)"
      R"("backend_status":null,"external_status":null,"domestic_status":null,"checked_at":"2026-06-26T08:00:00.000Z",)"
      R"("detail":"connectivity=[none]\n","display_latency_ms":0,"exit_country":null,"exit_region":null,)"
      R"("exit_city":null,"exit_asn":null,"exit_isp":null,"geo_source":null,"geo_lookup_failed":true,)"
      R"("diagnostics":{"node_id":"hk-01","endpoint":null,"port":null,"target_type":"international",)"
      R"("vpn_stage":null,"tunnel_running":null,"system_vpn_active":null,"backend_api_ok":false,)"
      R"("backend_api_latency_ms":null,"domestic_site_ok":false,"domestic_site_latency_ms":null,"exit_ip_ok":false,)"
      R"("exit_ip":null,"exit_ip_latency_ms":null,"dns_ok":false,"dns_latency_ms":null,"failure_kind":"noNetwork",)"
      R"("failure_stage":"probe","user_message":"本机当前没有可用网络，请先检查 Wi‑Fi 或移动网络。",)"
      R"("raw_details":"connectivity=[none]\n"}})";
  EXPECT_EQ(platform::dumpJson(normalised(result).toJson()), expected);
  EXPECT_EQ(result.userMessage(), "本机当前没有可用网络，请先检查 Wi‑Fi 或移动网络。");

  // An empty list means no network as well. "none" beside a real network does not, so the last
  // probe runs its checks and passes.
  connectivity.kinds = {};
  EXPECT_EQ(probe(RoutePurpose::unknownCn).failureKind, Kind::noNetwork);
  connectivity.kinds = {"none", "wifi"};
  EXPECT_EQ(probe(RoutePurpose::unknownCn).failureKind, Kind::none);
}

TEST_F(ConnectivityProbeTest, FailedConnectivityQueryIsLoggedAndIgnored) {
  connectivity.fail = true;
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_TRUE(result.ok);
  // The error line stands where the list of networks would be, and the lookup line right after it
  // shows that the probe went on. An unknown network state must not be taken for no network.
  EXPECT_TRUE(result.detail.startsWith("connectivity err: no backend\ndns lookup cn-site.test ok"))
      << result.detail.toStdString();
}

// One echo answer and what the probe must make of it. The expected line stops before the latency,
// which differs from run to run.
struct EchoCase {
  const char* what;
  TestResponse answer;
  std::optional<QString> exitIp;
  bool exitOk;
  QString lineStart;  // the echo line up to its first variable part
};

TEST_F(ConnectivityProbeTest, ExitAddressFromTheEchoBody) {
  // One byte over the limit, 65537 in all, so the cut-off itself is tested. The row's message
  // shows the limit as 65536.
  const QByteArray big(ConnectivityProbeService::kMaxBodyBytes + 1, 'a');
  const std::vector<EchoCase> cases = {
      {"json ip", TestResponse::json(200, platform::parseJson(R"({"ip": "203.0.113.9", "x": 1})")), "203.0.113.9", true,
       "echo status=200"},
      {"first token", TestResponse::text(200, "  203.0.113.9 extra\n"), "203.0.113.9", true, "echo status=200"},
      {"empty body", TestResponse::text(200, ""), std::nullopt, false, "echo status=200"},
      {"too large", TestResponse::text(200, big), std::nullopt, false, "echo err: answer larger than 65536 bytes"},
      {"not UTF-8", TestResponse::text(200, QByteArray("203.0.113.9\xff")), std::nullopt, false,
       "echo err: answer is not valid UTF-8"},
      // An error status keeps the body as it came, under the same checks.
      {"error status, not UTF-8", TestResponse::text(500, QByteArray("203.0.113.9\xff")), std::nullopt, false,
       "echo err: answer is not valid UTF-8"},
      {"error status, too large", TestResponse::text(404, big), std::nullopt, false,
       "echo err: answer larger than 65536 bytes"},
      {"error status, JSON ip", TestResponse::json(503, platform::parseJson(R"({"ip": "203.0.113.9"})")), "203.0.113.9",
       true, "echo status=503"},
  };
  for (const auto& c : cases) {
    // Replaces the echo route for this round; the other checks keep their good answers.
    server.route("GET", "/echo/ip", c.answer);
    const auto result = probe(RoutePurpose::outbound);
    EXPECT_EQ(result.exitIp, c.exitIp) << c.what;
    EXPECT_EQ(result.diagnostics.exitIpOk, c.exitOk) << c.what;
    // The leading newline ties the match to the start of a line.
    EXPECT_TRUE(result.detail.contains("\n" + c.lineStart)) << c.what << "\n" << result.detail.toStdString();
  }
}

TEST_F(ConnectivityProbeTest, ExitThatIsNoAddressNeverReachesAGeoUrl) {
  // The text has no spaces, so it becomes the exit value as a whole. It may be reported as it came
  // but must not end up in a request path.
  server.route("GET", "/echo/ip", TestResponse::text(200, "../../admin?x=1#y"));
  // Takes the place of the fixture's handler, so the test can look at unexpected requests itself.
  server.setUnexpectedRequestHandler([](const auto&) {});
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_EQ(result.exitIp, "../../admin?x=1#y");
  EXPECT_TRUE(result.geoLookupFailed);
  EXPECT_FALSE(result.geoSource);
  EXPECT_TRUE(server.unexpectedRequests().isEmpty());
  // The health and echo requests are the only ones allowed; a location request to any path would
  // fail here.
  for (const auto& request : server.requests()) {
    EXPECT_TRUE(request.path == "/health" || request.path == "/echo/ip") << request.target.toStdString();
  }
}

TEST_F(ConnectivityProbeTest, GeoFallsBackToTheSecondService) {
  // IPv6 exit: the address goes in as one encoded path segment.
  server.route("GET", "/echo/ip", TestResponse::text(200, "2001:db8::1"));
  server.setUnexpectedRequestHandler([](const auto&) {});
  // A blank country leaves only the asn, which is not enough to display, so the second service is
  // asked. Its answer is used on its own: the asn ends up as 3320, not AS1.
  server.route("GET", "/echo/geoip/2001%3Adb8%3A%3A1",
               TestResponse::json(200, platform::parseJson(R"({"country": " ", "asn": "AS1"})")));
  server.route("GET", "/geo2/2001%3Adb8%3A%3A1",
               TestResponse::json(200, platform::parseJson(R"({"success": true, "country": "Germany",
                 "city": "Berlin", "connection": {"asn": 3320, "org": " Example AG "}})")));
  auto result = probe(RoutePurpose::outbound);
  EXPECT_TRUE(server.unexpectedRequests().isEmpty()) << server.unexpectedRequests().value(0).target.toStdString();
  EXPECT_EQ(result.geoSource, "geo-two");
  EXPECT_EQ(result.exitCity, "Berlin");
  EXPECT_EQ(result.exitAsn, "3320");
  EXPECT_EQ(result.exitIsp, "Example AG");
  EXPECT_FALSE(result.geoLookupFailed);

  // Now neither service helps. The country beside "success": false must not leak into the result.
  server.route("GET", "/geo2/2001%3Adb8%3A%3A1",
               TestResponse::json(200, platform::parseJson(R"({"success": false, "country": "Germany"})")));
  result = probe(RoutePurpose::outbound);
  EXPECT_TRUE(result.geoLookupFailed);
  EXPECT_FALSE(result.exitCountry);
  EXPECT_TRUE(result.ok);  // geo never changes the verdict
}

TEST_F(ConnectivityProbeTest, RequestFailureKinds) {
  // The client does not trust this server's certificate, so the handshake fails before the health
  // route can answer. Such a failure is labelled "err", not "socket".
  HttpsTestServer untrusted(HttpsTestServer::Mode::untrustedHttps);
  untrusted.route("GET", "/health", TestResponse::empty(200));
  // Holds a port on which nothing answers, so the echo request is refused at once instead of
  // running into a limit.
  const platform::testing::ReservedLoopbackPort closed;
  const QString refused = closed.origin();

  auto e = endpoints();
  e.healthUrl = untrusted.url("/health");
  e.ipEchoUrl = refused;
  // A 404 is a real answer and is reported as externalStatus, but it does not prove that the exit
  // works.
  server.route("GET", "/generate_204", TestResponse::text(404, "nope"));
  const auto result = probe(RoutePurpose::outbound, e);
  EXPECT_TRUE(result.detail.contains("\nbackend err: ")) << result.detail.toStdString();
  EXPECT_TRUE(result.detail.contains("\necho socket: ")) << result.detail.toStdString();
  EXPECT_TRUE(result.detail.contains("\ngen204 status=404 latency_ms=")) << result.detail.toStdString();
  EXPECT_EQ(result.externalStatus, 404);
  // The requests failed in ways other than timing out, so this is not taken for a missing
  // handshake.
  EXPECT_EQ(result.failureKind, Kind::partialConnectivity);
  EXPECT_EQ(result.userMessage(), "国际线路出口不可用，请切换线路");
}

TEST_F(ConnectivityProbeTest, TrickledAnswerIsCutAtTheRequestDeadline) {
  // Each piece restarts the client's receive limit; the probe's own bound (three limits) still
  // ends it. The pieces come far more often than the limit, and all of them would take longer
  // than the bound.
  timings.outboundRequestTimeout = kTimesOutBesideAnswers;
  // 1000 bytes, one every 20 ms, would take about 20 s. The gaps stay far below the 5 s receive
  // limit, so only the overall bound of 3 × 5 s = 15 s can end the request, which is the 15000 ms
  // in the message.
  server.route("GET", "/echo/ip", TestResponse::text(200, QByteArray(1000, '1')).trickled(1, 20ms));
  const auto result = probe(RoutePurpose::outbound);
  EXPECT_TRUE(result.detail.contains("\necho timeout: no complete answer within 15000 ms"))
      << result.detail.toStdString();
  EXPECT_EQ(result.diagnostics.exitIpOk, false);
}

// Checks the endpoints taken from the build settings without contacting any of them.
TEST(ConnectivityProbeEndpointsTest, BuildTargetsAreWellFormed) {
  const auto endpoints = ConnectivityProbeEndpoints::fromBuildSettings();
  for (const QString& url : {endpoints.healthUrl, endpoints.domesticSiteUrl, endpoints.ipEchoUrl,
                             endpoints.resolvedFirstGeoUrl(), endpoints.http204Url, endpoints.secondGeoUrl}) {
    // Strict mode rejects a malformed URL, where the tolerant default would try to correct it.
    const QUrl parsed(url, QUrl::StrictMode);
    EXPECT_TRUE(parsed.isValid()) << url.toStdString();
    EXPECT_FALSE(parsed.host().isEmpty()) << url.toStdString();
    // Plain HTTP only to stand-ins on this machine.
    const bool loopback = parsed.host() == u"127.0.0.1" || parsed.host() == u"localhost";
    EXPECT_TRUE(parsed.scheme() == u"https" || (parsed.scheme() == u"http" && loopback)) << url.toStdString();
    // The probe appends paths such as /ip to these URLs, so a slash at the end would double up.
    // The website is requested as it stands and may keep its slash.
    EXPECT_FALSE(url.endsWith(u'/') && url != endpoints.domesticSiteUrl) << url.toStdString();
  }
  EXPECT_TRUE(endpoints.healthUrl.endsWith(u"/health"));
  EXPECT_FALSE(endpoints.resolvedDnsHost().isEmpty());
  EXPECT_FALSE(endpoints.ipEchoLabel.isEmpty());
  EXPECT_FALSE(endpoints.http204Label.isEmpty());
  // The two names must differ, or geoSource could not tell which service answered.
  EXPECT_NE(endpoints.firstGeoSource, endpoints.secondGeoSource);
}

// Measures the wait before the first check on a virtual clock, so no real time passes. The timings
// are the defaults here, unlike the zero delays of the fixture.
TEST(ConnectivityProbeDelayTest, InitialDelayByPurposeBeforeTheChecks) {
  platform::VirtualScheduler scheduler;
  FakeResolver resolver(scheduler);
  FakeConnectivity connectivity;
  // Without a network the probe ends right after the network query. That is why empty endpoints
  // and no client configuration are enough.
  connectivity.kinds = {"none"};
  std::chrono::milliseconds calledAt{-1};
  // Notes the virtual time at which the network query, the first step after the delay, is made.
  connectivity.onCall = [&] { calledAt = scheduler.elapsed(); };
  ConnectivityProbeService service(ConnectivityProbeEndpoints{}, ConnectivityProbeTimings{}, resolver, connectivity,
                                   scheduler, std::nullopt);

  const auto outbound = scheduler.run(service.probe(probeNode(), RoutePurpose::outbound, "s"));
  EXPECT_EQ(calledAt, 1200ms);
  // The check time is taken after the delay, not when probe() was called.
  EXPECT_EQ(outbound.checkedAt, platform::VirtualScheduler::defaultStart() + 1200ms);
  EXPECT_EQ(outbound.target, ConnectivityProbeTarget::international);

  const auto china = scheduler.run(service.probe(probeNode(), RoutePurpose::domesticCn, "s"));
  // The same clock runs on from the first probe, so 2200 ms means a delay of 1000 ms for this
  // line: 2200 - 1200.
  EXPECT_EQ(calledAt, 2200ms);
  EXPECT_EQ(china.target, ConnectivityProbeTarget::domestic);
  EXPECT_EQ(china.displayLatencyMs, 0);
  EXPECT_FALSE(china.routePurpose);
  // The early stop reports a failed location lookup even for a domestic line, where a probe that
  // runs its checks does not.
  EXPECT_TRUE(china.geoLookupFailed);
}

}  // namespace
}  // namespace brisvale
