#include "tools/devstack/probe/probe_standins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/async/cancel_token.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "services/connectivity_probe_service.h"

namespace devstack {
namespace {

using namespace std::chrono_literals;

// A geo path with no address after its slash is a 404, and so is a known path asked with POST.
TEST(ProbeStandinsTest, AnswersEveryProbeTarget) {
  struct Case {
    QByteArray method;
    QByteArray path;
    int status;
  };
  const std::vector<Case> cases = {
      {"GET", "/", 200},
      {"GET", "/generate_204", 204},
      {"GET", "/echo/ip", 200},
      {"GET", "/echo/geoip/1.2.3.4", 200},
      {"GET", "/geo2/1.2.3.4", 200},
      {"GET", "/echo/geoip/", 404},
      {"GET", "/health", 404},
      {"POST", "/echo/ip", 404},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answerProbeRequest(c.method, c.path).status, c.status) << c.method.data() << " " << c.path.data();
  }
  EXPECT_EQ(answerProbeRequest("GET", "/echo/ip").body, "203.0.113.10\n");
  // The address is percent-encoded in the path, %3A for each colon, and must come back decoded in
  // the JSON.
  const auto geo = platform::parseJson(answerProbeRequest("GET", "/geo2/2001%3Adb8%3A%3A1").body);
  EXPECT_EQ(geo["ip"], "2001:db8::1");
  EXPECT_EQ(geo["success"], true);
}

// The server is a member, so its counts add up over all probes of one test and start at zero in
// the next.
class ProbeAgainstStandinsTest : public ::testing::Test {
 protected:
  // Port 0 takes any free port, so origin() is usable only after this call.
  void SetUp() override { ASSERT_TRUE(server.listen(0)) << server.errorString().toStdString(); }

  // Blocks until the probe task has ended, which keeps the local service alive for as long as the
  // task runs. Endpoint fields not set here keep their build settings.
  brisvale::ConnectivityProbeResult probe(brisvale::RoutePurpose purpose) {
    brisvale::ConnectivityProbeEndpoints e = brisvale::ConnectivityProbeEndpoints::fromBuildSettings();
    e.healthUrl = server.origin() + "/";  // the backend simulator is not part of these stand-ins
    e.domesticSiteUrl = server.origin() + "/";
    e.dnsHost = "localhost";  // a name that resolves on this machine, through the system resolver
    e.ipEchoUrl = server.origin() + "/echo";
    e.firstGeoUrl.clear();
    e.http204Url = server.origin() + "/generate_204";
    e.secondGeoUrl = server.origin() + "/geo2";
    // Limits no check reaches, loaded machine or not: a probe that ends within the test's wait
    // had no request wait for its limit.
    brisvale::ConnectivityProbeTimings timings{.outboundInitialDelay = 0ms,
                                               .initialDelay = 0ms,
                                               .outboundRequestTimeout = 60s,
                                               .requestTimeout = 60s,
                                               .dnsTimeout = 60s,
                                               .geoTimeout = 60s};
    brisvale::ConnectivityProbeService service(e, timings, brisvale::HostResolver::system(), connectivity, scheduler,
                                               std::nullopt);
    return platform::waitForTask(service.probe(brisvale::NodeInfo{}, purpose, "s"));
  }

  // Reports a fixed wired link, so the result does not depend on the network of the machine that
  // runs the test.
  class Connected final : public brisvale::ConnectivitySource {
   public:
    QCoro::Task<QStringList> connectionKinds() override { co_return QStringList{QStringLiteral("ethernet")}; }
  };

  ProbeStandinServer server;
  platform::RealScheduler scheduler;
  Connected connectivity;
};

TEST_F(ProbeAgainstStandinsTest, OutboundLinePassesWithGeo) {
  const auto result = probe(brisvale::RoutePurpose::outbound);
  EXPECT_TRUE(result.ok) << result.detail.toStdString();
  EXPECT_EQ(result.failureKind, brisvale::ConnectivityProbeFailureKind::none);
  EXPECT_EQ(result.exitIp, QString::fromLatin1(kStandinExitAddress));
  EXPECT_EQ(result.exitCity, "Localhost");
  EXPECT_EQ(result.exitAsn, "64496");
  EXPECT_TRUE(result.detail.contains("dns lookup localhost ok")) << result.detail.toStdString();
}

TEST_F(ProbeAgainstStandinsTest, ChinaLineReachesTheDomesticSite) {
  const auto result = probe(brisvale::RoutePurpose::unknownCn);
  EXPECT_TRUE(result.ok) << result.detail.toStdString();
  EXPECT_EQ(result.domesticStatus, 200);
  EXPECT_EQ(result.userMessage(), "已连接 · 中国线路可用");
  // The backend and website checks both ask for "/", so that path accounts for two of the three.
  EXPECT_EQ(server.requestCount(), 3);  // backend, website, IP echo; no geo for China lines
}

TEST_F(ProbeAgainstStandinsTest, UnreachableTargetsFailTheProbeAtOnce) {
  bool reachable = false;
  // Captured by reference: the server asks at each new connection, so changing the variable below
  // is enough to let the second probe through.
  server.setReachable([&reachable] { return reachable; });
  const auto result = probe(brisvale::RoutePurpose::outbound);  // within the wait: no request waited for its limit
  EXPECT_FALSE(result.ok) << result.detail.toStdString();
  EXPECT_FALSE(result.detail.contains(" timeout: ")) << result.detail.toStdString();
  EXPECT_GT(server.refusedCount(), 0);
  // A reset connection counts as refused and not as a request.
  EXPECT_EQ(server.requestCount(), 0);
  reachable = true;
  EXPECT_TRUE(probe(brisvale::RoutePurpose::outbound).ok);
}

TEST(SystemHostResolverTest, CancelledLookupEndsAtOnce) {
  platform::CancelSource cancel;
  // Cancelled before the lookup starts, so even a name that resolves must end in the exception;
  // the second lookup shows that the name does resolve.
  cancel.cancel();
  EXPECT_THROW(platform::waitForTask(brisvale::HostResolver::system().lookup("localhost", cancel.token())),
               platform::Cancelled);
  const auto addresses =
      platform::waitForTask(brisvale::HostResolver::system().lookup("localhost", platform::CancelToken()));
  EXPECT_FALSE(addresses.isEmpty());
}

}  // namespace
}  // namespace devstack
