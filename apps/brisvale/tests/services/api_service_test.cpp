/*
 * Runs ApiService against a backend simulator over loopback and checks what it sends, what it
 * returns and which exception reaches the caller. A fixture owns the simulator, a credential
 * holding a token and a service built from both. A test first scripts the simulator's answer, then
 * runs the call to its end, then looks at the result and the simulator's request log. Three tables
 * carry the bulk of the cases: reasons for falling back to the legacy node list, raw answer bytes,
 * and the mapping of failures to ApiException. The closing tests cover time limits and the
 * providers that hand out the service.
 */
#include "services/api_service.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <ostream>

#include "api_test_support.h"
#include "config/app_release_metadata.h"
#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "platform/state/provider_container.h"
#include "services/api_providers.h"
#include "services/app_config.h"
#include "services/node_api.h"
#include "services/profile_api.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using devstack::BackendSimulator;
using devstack::VpnArea;
using platform::Json;
using platform::parseJson;
using platform::testing::HttpsTestServer;
using platform::testing::RecordedRequest;
using platform::testing::TestResponse;
using testing::apiFailure;
using testing::makeApi;
using testing::run;
using testing::TestCredentials;

// These paths serve as keys for scripting faults and for counting hits. The version 2 list and the
// legacy list are counted apart, which is how the tests tell that a fallback took place.
const QString kV2 = QString::fromLatin1(VpnArea::kNodesV2);
const QString kLegacy = QString::fromLatin1(VpnArea::kNodesLegacy);
const QString kProfile = QString::fromLatin1(VpnArea::kProfile);

// Keeps the order of the nodes, so comparing the result checks the sequence as well as the
// members.
QStringList ids(const QList<NodeInfo>& nodes) {
  QStringList result;
  for (const NodeInfo& node : nodes) result.append(node.id);
  return result;
}

class ApiServiceTest : public ::testing::Test {
 protected:
  // Installed before a test body sends anything, so a request the simulator did not expect fails
  // the test instead of passing unseen.
  ApiServiceTest() { platform::testing::failTestOnUnexpectedRequests(sim.server()); }

  NodesLoadResult load() { return run(api->loadNodesWithFallback()); }
  // The header test compares the exact body built from these three arguments, so changing them
  // means changing that expectation too.
  ProfileResponse profile() {
    return run(api->fetchProfile(QStringLiteral("dev-1"), QStringLiteral("PC"), QStringLiteral("hk-01")));
  }

  // The order of these members matters: the service is built from the simulator and the
  // credentials, so they come first and outlive it on destruction.
  BackendSimulator sim;
  TestCredentials credentials{QStringLiteral("tok")};
  std::unique_ptr<ApiService> api = makeApi(sim, credentials);
};

TEST_F(ApiServiceTest, LoadsTheVersion2ListWithItsCatalogue) {
  const NodesLoadResult result = load();
  EXPECT_TRUE(result.usedV2);
  EXPECT_FALSE(result.fallbackReason.has_value());
  // Both optionals are dereferenced below, so the test has to stop here when either is empty.
  ASSERT_TRUE(result.v2 && result.catalog);
  EXPECT_EQ(result.v2->lines.size(), static_cast<qsizetype>(devstack::sampleLines().size()));
  EXPECT_EQ(ids(result.nodes).mid(0, 4), QStringList({"hk-01", "hk-02", "jp-01", "us-01"}));
  EXPECT_EQ(result.nodes.size(), result.catalog->items.size());
  // The flat node list is the catalogue's items in the same order, so an index into one is valid
  // for the other.
  for (qsizetype i = 0; i < result.nodes.size(); ++i) EXPECT_EQ(result.nodes[i], result.catalog->items[i].node);
  EXPECT_TRUE(result.nodes[0].fromNodesV2);
  // A usable version 2 answer must not cause a second request for the legacy list.
  EXPECT_EQ(sim.hits(kLegacy), 0);
  const RecordedRequest& request = sim.requests().at(0);
  EXPECT_EQ(request.target, "/api/nodes?api_version=2");
  EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok"));
}

// One way for the version 2 list to be unusable. The script prepares the simulator, and the reason
// is the full text form of the exception that the service records, status included.
struct FallbackCase {
  const char* name;
  std::function<void(BackendSimulator&)> script;
  const char* reason;
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it a failing row
// would be shown as the raw bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class NodesFallbackTest : public ApiServiceTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(NodesFallbackTest, FallsBackToTheLegacyListOnce) {
  // The script has to run before the load, since the simulator answers from whatever is set when
  // the request arrives.
  GetParam().script(sim);
  const NodesLoadResult result = load();
  EXPECT_FALSE(result.usedV2);
  EXPECT_FALSE(result.v2.has_value());
  EXPECT_FALSE(result.catalog.has_value());
  EXPECT_EQ(result.fallbackReason, QString::fromUtf8(GetParam().reason));
  EXPECT_EQ(ids(result.nodes).first(), "hk-01");
  EXPECT_FALSE(result.nodes.first().fromNodesV2);
  // One hit on each list shows that the version 2 request is not repeated, not even after a server
  // error.
  EXPECT_EQ(sim.hits(kV2), 1);
  EXPECT_EQ(sim.hits(kLegacy), 1);
}

Json v2With(const char* patch) {
  Json body = parseJson(R"({"api_version": 2, "generated_at": "", "lines": []})");
  // A merge patch removes a member whose patch value is null and replaces arrays whole. So
  // {"api_version": null, "apiVersion": "2"} leaves a body without api_version but with the
  // camel-case name, and an empty "lines".
  body.merge_patch(parseJson(patch));
  return body;
}

// The rows also show which check comes first: camel_version_text has no version and no lines, and
// the reason names the version. Failures in the content carry null as the status because the HTTP
// exchange itself succeeded, while refused requests carry their HTTP status.
INSTANTIATE_TEST_SUITE_P(
    Table, NodesFallbackTest,
    ::testing::Values(
        FallbackCase{"text_version",
                     [](BackendSimulator& s) {
                       // The line in this body is there on purpose, but the version is the text
                       // "2" rather than a number, and that alone rejects the answer.
                       s.vpn().setNodesV2Body(v2With(R"({"api_version": "2", "lines": [{"id": "x"}]})"));
                     },
                     "ApiException(null): nodes v2: missing api_version=2"},
        FallbackCase{
            "camel_version_text",
            [](BackendSimulator& s) { s.vpn().setNodesV2Body(v2With(R"({"api_version": null, "apiVersion": "2"})")); },
            "ApiException(null): nodes v2: missing api_version=2"},
        FallbackCase{"no_node_ids",
                     [](BackendSimulator& s) {
                       s.vpn().setNodesV2Body(
                           v2With(R"({"lines": [{"id": "hk", "candidates": [{"name": "a"}, 5]}, 7]})"));
                     },
                     "ApiException(null): nodes v2: empty candidates"},
        FallbackCase{"lines_object", [](BackendSimulator& s) { s.vpn().setNodesV2Body(v2With(R"({"lines": {}})")); },
                     "ApiException(null): nodes v2: missing lines[]"},
        FallbackCase{"array_body", [](BackendSimulator& s) { s.failNext(kV2, TestResponse::json(200, Json::array())); },
                     "ApiException(null): nodes v2: expected object, got array"},
        FallbackCase{"malformed_body", [](BackendSimulator& s) { s.failNext(kV2, devstack::malformedJson()); },
                     "ApiException(null): nodes v2: expected object, got text"},
        FallbackCase{"not_found", [](BackendSimulator& s) { s.failNext(kV2, TestResponse::empty(404)); },
                     "ApiException(404): HTTP 404 Not Found"},
        FallbackCase{"server_error", [](BackendSimulator& s) { s.failNext(kV2, devstack::serverError(500)); },
                     "ApiException(500): HTTP 500 Internal Server Error"},
        FallbackCase{"unauthorized", [](BackendSimulator& s) { s.failNext(kV2, devstack::unauthorized()); },
                     "ApiException(401): [err_invalid_token] Invalid token"}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer served as these bytes: read as the reference reader reads the same text (no
// reason), or a fallback for this reason.
struct RawAnswerCase {
  const char* name;
  std::string body;
  const char* reason = nullptr;
};

void PrintTo(const RawAnswerCase& c, std::ostream* os) { *os << c.name; }

// Builds the answer as text because a Json object could not hold the same key twice or keep the
// spelling of a number. The extra part lands after the version and must end with a comma. With
// version 1 and an extra "api_version": 2, the later 2 counts and the answer is accepted.
std::string sampleAnswer(const std::string& version, const std::string& extra = {}) {
  return R"({"api_version": )" + version + R"(, "generated_at": "2026-06-01T08:00:00Z", )" + extra + R"("lines": )" +
         devstack::sampleLines().dump() + "}";
}

class NodesAnswerBytesTest : public ApiServiceTest, public ::testing::WithParamInterface<RawAnswerCase> {};

TEST_P(NodesAnswerBytesTest, ReadsTheBytesAsTheReferenceReaderDoes) {
  const RawAnswerCase& c = GetParam();
  sim.vpn().setNodesV2Bytes(QByteArray::fromStdString(c.body));
  const NodesLoadResult result = load();
  // For a rejected answer only the reason is of interest. There is no version 2 result to compare,
  // so the test ends here.
  if (c.reason != nullptr) {
    EXPECT_FALSE(result.usedV2);
    EXPECT_EQ(result.fallbackReason, QString::fromUtf8(c.reason));
    return;
  }
  ASSERT_TRUE(result.usedV2) << result.fallbackReason.value_or(QString()).toStdString();
  ASSERT_TRUE(result.v2);
  // The expected value comes from parsing the same text with the general JSON reader. Whatever way
  // the service takes through the bytes, it has to arrive at an equal result.
  EXPECT_EQ(*result.v2, NodeLinesResponse::fromJson(parseJson(c.body)));
  EXPECT_EQ(result.nodes.size(), result.catalog->items.size());
  EXPECT_EQ(sim.hits(kLegacy), 0);
}

// A leading byte order mark is skipped, the number 2.0 passes as version 2, and the last of two
// equal keys decides in both directions. A body of only whitespace is reported as null, while one
// cut off after 120 bytes is reported as text because it does not parse.
INSTANTIATE_TEST_SUITE_P(
    Table, NodesAnswerBytesTest,
    ::testing::Values(
        RawAnswerCase{"sample", sampleAnswer("2")},
        RawAnswerCase{"generated_large", devstack::generatedLinesAnswer(400, 2).dump()},
        RawAnswerCase{"bom_and_double_version", "\xEF\xBB\xBF" + sampleAnswer("2.0")},
        RawAnswerCase{"duplicate_version_last_counts", sampleAnswer("1", R"("api_version": 2, )")},
        // simdjson refuses integers beyond 64 bits: the reference reader takes over.
        RawAnswerCase{"integer_beyond_64_bits", sampleAnswer("2", R"("serial": 123456789012345678901234567890, )")},
        RawAnswerCase{"duplicate_version_last_fails", sampleAnswer("2", R"("api_version": 3, )"),
                      "ApiException(null): nodes v2: missing api_version=2"},
        RawAnswerCase{"null_body", "null", "ApiException(null): nodes v2: expected object, got null"},
        RawAnswerCase{"blank_body", " \r\n", "ApiException(null): nodes v2: expected object, got null"},
        RawAnswerCase{"bom_and_array", "\xEF\xBB\xBF[1]", "ApiException(null): nodes v2: expected object, got array"},
        RawAnswerCase{"string_body", R"("lines")", "ApiException(null): nodes v2: expected object, got string"},
        RawAnswerCase{"truncated", sampleAnswer("2").substr(0, 120),
                      "ApiException(null): nodes v2: expected object, got text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiServiceTest, LegacyNullIsAnEmptyList) {
  sim.failNext(kV2, devstack::serverError(503));
  // A JSON null from the legacy list is a valid answer meaning no nodes, so the load succeeds with
  // an empty list instead of throwing.
  sim.vpn().setLegacyBody(Json(nullptr));
  const NodesLoadResult result = load();
  EXPECT_FALSE(result.usedV2);
  EXPECT_TRUE(result.nodes.isEmpty());
}

TEST_F(ApiServiceTest, WhenBothListsFailTheCallerGetsTheLegacyFailure) {
  sim.failNext(kV2, devstack::serverError(500));
  sim.failNext(kLegacy, devstack::serverError(503));
  const auto e = apiFailure(api->loadNodesWithFallback());
  ASSERT_TRUE(e);
  // The two answers have different statuses so that the assertion can tell them apart: 503 belongs
  // to the legacy request, 500 to the version 2 request before it.
  EXPECT_EQ(e->statusCode(), 503);
  EXPECT_EQ(sim.hits(kV2) + sim.hits(kLegacy), 2);  // nothing else is tried

  // Both requests give up after the node limit; the legacy time-out reaches the caller.
  sim.setFault(kV2, devstack::stall());
  sim.setFault(kLegacy, devstack::stall());
  // The service is rebuilt with short limits so that the stalled requests end soon. The simulator
  // keeps its faults, and its address stays the same.
  api = makeApi(sim, credentials, testing::stalledAnswerTimeouts());
  const auto timedOut = apiFailure(api->loadNodesWithFallback());
  ASSERT_TRUE(timedOut);
  EXPECT_TRUE(timedOut->message().startsWith(QStringLiteral("请求超时; TransportError[receiveTimeout]")))
      << timedOut->message().toStdString();
  EXPECT_TRUE(timedOut->message().contains(QStringLiteral("uri=https://127.0.0.1:")));
  EXPECT_FALSE(timedOut->message().contains(QStringLiteral("api_version")));  // the legacy request
}

TEST_F(ApiServiceTest, LegacyElementThatIsNotAnObjectFailsWithATypeError) {
  sim.failNext(kV2, devstack::serverError(500));
  sim.vpn().setLegacyBody(parseJson(R"([{"id": "a"}, 3])"));
  // A wrong element type surfaces as JsonTypeError and not as ApiException, so apiFailure cannot
  // be used here. The valid first element does not rescue the list.
  EXPECT_THROW(run(api->loadNodesWithFallback()), platform::JsonTypeError);
}

// The headers of ours, in the order they went out (the stack's own are left out).
QList<QByteArray> ourHeaders(const RecordedRequest& request) {
  // Entries must be in lower case because the lookup lowers the received name first. The name is
  // returned as it was sent, so the comparison also covers its spelling.
  static const QList<QByteArray> ours = {"accept",        "content-type",  "authorization", "x-client-platform",
                                         "x-app-channel", "x-app-version", "x-app-build"};
  QList<QByteArray> names;
  for (const auto& [name, value] : request.headers) {
    if (ours.contains(name.toLower())) names.append(name);
  }
  return names;
}

TEST_F(ApiServiceTest, HeadersGoOutInOrderWithTheReleaseHeadersLast) {
  // The profile call goes first so that the first logged request is the POST whose body is checked
  // further down.
  profile();
  load();
  const auto metadata = AppReleaseMetadata::instance();
  const QList<QByteArray> expected = {"Accept",        "Content-Type",  "Authorization", "X-Client-Platform",
                                      "X-App-Channel", "X-App-Version", "X-App-Build"};
  ASSERT_EQ(sim.requests().size(), 2);
  for (const RecordedRequest& request : sim.requests()) {
    SCOPED_TRACE(request.target.toStdString());
    EXPECT_EQ(ourHeaders(request), expected);
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(request.header("X-Client-Platform"), metadata->platform().toUtf8());
    EXPECT_EQ(request.header("X-App-Channel"), QByteArray("windows_full_tunnel_internal"));
    EXPECT_EQ(request.header("X-App-Version"), metadata->version().toUtf8());
    EXPECT_EQ(request.header("X-App-Build"), metadata->build().toUtf8());
  }
  const RecordedRequest& post = sim.requests().at(0);
  EXPECT_EQ(post.method, "POST");
  // The body is compared byte for byte, so the key order device_id, node_id, name and the lack of
  // spaces are part of the expectation.
  EXPECT_EQ(post.body, R"({"device_id":"dev-1","node_id":"hk-01","name":"PC"})");

  // A request's own header named like a release header is replaced, at the hook's place.
  sim.server().clearLog();
  run(api->httpClient().send(platform::HttpRequest::get(QStringLiteral("/health"))
                                 .withHeader("x-app-build", "bogus")
                                 .withHeader("X-Extra", "1")));
  const RecordedRequest& health = sim.requests().at(0);
  EXPECT_EQ(health.header("X-App-Build"), metadata->build().toUtf8());
  // The count is case-sensitive, so both spellings are added up. A total of 1 means that the
  // request's own header was replaced and not sent beside the release header.
  EXPECT_EQ(health.headerNames().count("x-app-build") + health.headerNames().count("X-App-Build"), 1);
  const auto names = health.headerNames();
  // The release header stands after X-Extra although the request named x-app-build first, so the
  // replacement does not inherit the old position.
  EXPECT_LT(names.indexOf("X-Extra"), names.indexOf("X-App-Build"));
}

TEST_F(ApiServiceTest, BlankCredentialListsSignedOutAndFailsTheProfileBeforeSending) {
  credentials.set(QStringLiteral("   "));
  // The node list may be read while signed out, so a blank credential only drops the Authorization
  // header. The profile needs a credential and is refused before anything is sent.
  EXPECT_TRUE(load().usedV2);
  EXPECT_FALSE(sim.requests().at(0).header("Authorization").has_value());

  const auto e = apiFailure(api->fetchProfile("dev-1", "PC", "hk-01"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->toText(), QStringLiteral("ApiException(401): 请先登录后使用 VPN"));
  EXPECT_TRUE(e->isLocal());
  // The code field stays empty for this local failure. apiCode() finds err_auth_required in the
  // details instead, so callers should ask apiCode() and not code().
  EXPECT_FALSE(e->code().has_value());
  EXPECT_EQ(e->apiCode(), QStringLiteral("err_auth_required"));
  ASSERT_NE(e->detailsJson(), nullptr);
  EXPECT_EQ(*e->detailsJson(), parseJson(R"({"code": "err_auth_required", "error": "auth required"})"));
  EXPECT_EQ(sim.hits(kProfile), 0);

  // A credential that is absent altogether has to behave like the blank one above.
  run(credentials.store.clearToken());
  const auto none = apiFailure(api->fetchProfile("dev-1", "PC", "hk-01"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isLocal());
  EXPECT_EQ(sim.hits(kProfile), 0);
}

// An unreadable credential is treated differently by the two calls: the profile turns it into a
// local 401 asking the user to sign in again, while the node list lets the storage error through.
TEST_F(ApiServiceTest, ACredentialReadFailure) {
  credentials.failReads();
  const auto e = apiFailure(api->fetchProfile("dev-1", "PC", "hk-01"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message(), QStringLiteral("登录状态读取失败，请重新登录"));
  EXPECT_EQ(e->statusCode(), 401);
  EXPECT_TRUE(e->isLocal());
  EXPECT_EQ(e->apiCode(), QStringLiteral("err_auth_required"));
  // The line list passes the read failure through: version 2 and then the legacy list fail.
  EXPECT_THROW(run(api->loadNodesWithFallback()), platform::SecretStoreError);
  // One read for the profile, one for the version 2 list and one for the legacy list. The
  // credential is read anew for each attempt and not remembered.
  EXPECT_EQ(credentials.reads(), 3);
  EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_F(ApiServiceTest, BackendAuthFailureIsNotLocal) {
  // The simulator now accepts only another token, so "tok" is sent and turned down by the backend.
  // The status is 401 as in the local failure, which makes isLocal() the way to tell the two
  // apart.
  sim.state().acceptToken(QStringLiteral("another"));
  const auto e = apiFailure(api->fetchProfile("dev-1", "PC", "hk-01"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->statusCode(), 401);
  EXPECT_FALSE(e->isLocal());
  EXPECT_EQ(e->apiCode(), QStringLiteral("err_invalid_token"));
}

TEST_F(ApiServiceTest, ReadsTheProfileAnswer) {
  const ProfileResponse r = profile();
  EXPECT_EQ(r.deviceId, "dev-1");
  EXPECT_EQ(r.nodeId, "hk-01");
  EXPECT_EQ(r.name, QStringLiteral("PC"));
  EXPECT_EQ(r.endpoint, "203.0.113.10:51820");
  EXPECT_FALSE(r.clientPrivateKey.isEmpty());
  EXPECT_EQ(r.persistentKeepalive, 25);

  // The text "yes" is not taken as a boolean. The profile reader throws instead of falling back to
  // a default.
  sim.vpn().setProfilePatch(parseJson(R"({"dedicated_ip": "yes"})"));
  EXPECT_THROW(profile(), platform::JsonTypeError);  // not an ApiException
  sim.vpn().setProfilePatch(parseJson(R"({"dedicated_ip": null, "reused": 1})"));
  EXPECT_THROW(profile(), platform::JsonTypeError);
}

TEST_F(ApiServiceTest, ClosingTheServiceCancelsItsRequests) {
  sim.setFault(kProfile, devstack::stall());
  auto task = api->fetchProfile("dev-1", "PC", "hk-01");
  // Waits until the server holds the request, so that closing the service cancels one in flight
  // and not one that never left.
  ASSERT_TRUE(sim.server().waitForRequests(1));
  api.reset();
  try {
    // The task is still run to its end after the service is gone, and it has to finish with a
    // failure instead of hanging.
    run(std::move(task));
    FAIL() << "succeeded";
  } catch (const ApiException& e) {
    // Only a time-out gives a profile request a client-side code. A cancelled one carries just the
    // transport error, so callers can tell the two apart.
    EXPECT_FALSE(e.apiCode().has_value());
    ASSERT_NE(e.transportDetails(), nullptr);
    EXPECT_EQ(e.transportDetails()->kind, platform::TransportErrorKind::cancelled);
  }
}

// ---------------------------------------------------------------------------------------------
// Error mapping: status, code, body and transport kind -> ApiException.

enum class Call { profile, legacy };
// What the exception's details must hold: nothing, the served body, an object the client made up
// with a code and a detail text, or the transport error itself.
enum class Details { none, body, map, transport };
// Where the request goes. All but the first make the connection fail before an answer can be read.
enum class Target { simulator, untrusted, neverHandshake, refused };

// One failure and the exception expected for it. An empty status or code means that the exception
// must have none, not that the check is skipped.
struct MappingCase {
  const char* name;
  Call call;
  TestResponse answer;
  const char* message;  // exact, or the beginning when it ends with "..."
  std::optional<int> status;
  std::optional<const char*> code;  // the code field
  Details details;
  Target target = Target::simulator;
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

// The refused target gets the ordinary options: the simulator still runs, but the request is sent
// to a reserved port instead.
BackendSimulator::Options optionsFor(Target target) {
  switch (target) {
    case Target::untrusted:
      return {HttpsTestServer::Mode::untrustedHttps, {}};
    case Target::neverHandshake:
      return {HttpsTestServer::Mode::neverHandshake, {}};
    default:
      return {};
  }
}

// Short limits only where the row's request is meant to time out.
ApiTimeouts timeoutsFor(const MappingCase& c) {
  // Tested before the answer's action, because without a handshake the scripted answer never comes
  // into play and the connection limit is the one that ends the request.
  if (c.target == Target::neverHandshake) return testing::noHandshakeTimeouts();
  const bool stalls = c.answer.action == TestResponse::Action::neverAnswer ||
                      c.answer.action == TestResponse::Action::stallAfterHeaders;
  // Rows for a refused or untrusted connection also script a stall, but they keep the ordinary
  // limits so that the connection failure ends the request and not a short time-out.
  if (c.target == Target::simulator && stalls) return testing::stalledAnswerTimeouts();
  return testing::answeredTimeouts();
}

class ApiErrorMappingTest : public ::testing::TestWithParam<MappingCase> {
 protected:
  // The server mode is fixed when the simulator is constructed, so it has to come from the row's
  // parameter in the initializer list.
  ApiErrorMappingTest() : sim(optionsFor(GetParam().target)) {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    const QString base = GetParam().target == Target::refused ? refused.origin() : sim.origin();
    const ApiTimeouts t = timeoutsFor(GetParam());
    // Put together by hand because the base address may differ from the simulator's. The limits
    // are passed twice: the client part to the HTTP client, the full set to the service for its
    // own requests.
    api = std::make_unique<ApiService>(ApiService::buildHttpClient(base, sim.clientConfiguration(), t.client),
                                       credentials.store, t);
  }

  // Held as a member so that the port stays reserved while the request is made.
  platform::testing::ReservedLoopbackPort refused;
  BackendSimulator sim;
  TestCredentials credentials{QStringLiteral("tok")};
  std::unique_ptr<ApiService> api;
};

TEST_P(ApiErrorMappingTest, Maps) {
  const MappingCase& c = GetParam();
  const QString endpoint = c.call == Call::profile ? kProfile : kLegacy;
  // Refused and untrusted rows script a stall here. If their request got through after all, it
  // could not produce the message they expect.
  sim.setFault(endpoint, c.answer);
  const auto e =
      c.call == Call::profile ? apiFailure(api->fetchProfile("dev-1", "PC", "hk-01")) : apiFailure(api->fetchNodes());
  ASSERT_TRUE(e);
  const QString expected = QString::fromUtf8(c.message);
  if (expected.endsWith(QStringLiteral("..."))) {
    // Drops the three dots and compares only the beginning, since the rest of a transport message
    // varies from run to run, for example with the port.
    EXPECT_TRUE(e->message().startsWith(expected.chopped(3))) << e->message().toStdString();
  } else {
    EXPECT_EQ(e->message(), expected);
  }
  EXPECT_EQ(e->statusCode(), c.status);
  // Converted to QString so that the texts are compared and an empty optional stays empty.
  EXPECT_EQ(e->code(), c.code ? std::optional<QString>(QString::fromUtf8(*c.code)) : std::nullopt);
  // For these failures the code field and the looked-up code must agree, unlike the local sign-in
  // failure, where only the details hold the code.
  EXPECT_EQ(e->apiCode(), e->code());
  EXPECT_FALSE(e->isLocal());
  switch (c.details) {
    case Details::none:
      EXPECT_TRUE(std::holds_alternative<std::monostate>(e->details()));
      break;
    case Details::body: {
      ASSERT_NE(e->detailsJson(), nullptr);
      const platform::DecodedBody served = platform::DecodedBody::decode(c.answer.body);
      // A body that is not JSON decodes to text, and the exception carries it as a JSON string.
      // The served bytes are therefore decoded the same way before comparing.
      EXPECT_EQ(*e->detailsJson(), served.isText() ? Json(platform::toUtf8(served.text())) : served.json());
      break;
    }
    case Details::map:
      ASSERT_NE(e->detailsJson(), nullptr);
      EXPECT_EQ((*e->detailsJson())["code"], "err_profile_timeout_client");
      // The original transport error survives only as text in "detail", since the profile time-out
      // replaces the message with one of its own.
      EXPECT_TRUE(
          QString::fromStdString((*e->detailsJson())["detail"].get<std::string>()).startsWith("TransportError["));
      break;
    case Details::transport:
      ASSERT_NE(e->transportDetails(), nullptr);
      EXPECT_FALSE(e->detailsText().contains(QStringLiteral("Bearer")));
      break;
  }
  // The closing quote is needed: a search for plain "tok" would also match harmless words such as
  // "token" in the served errors. Neither text form may show the credential.
  EXPECT_FALSE(e->detailsText().contains(QStringLiteral("tok\"")));
  EXPECT_FALSE(QString::fromUtf8(e->what()).contains(QStringLiteral("Bearer")));
}

// All the other fields are filled in, so the null "error" is the only reason left for this answer
// to fail.
Json profileWithNullError() {
  return parseJson(R"({"error": null, "device_id": "dev-1", "node_id": "hk-01", "address": "10.66.0.2/32",
                      "endpoint": "203.0.113.10:51820", "server_public_key": "s", "client_private_key": "c",
                      "allowed_ips": ["0.0.0.0/0"]})");
}

// On status 200 the mere presence of "error" makes a failure, even when null, and the message is
// then "error". On status 500 the same null gives way to the HTTP status line. Time-outs differ by
// call: the profile reports err_profile_timeout_client whether the stall comes in the handshake,
// before the headers or after them, while the legacy list keeps the transport error and has no
// code. A profile request that is refused or meets an untrusted certificate is no time-out and
// keeps its transport error too.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiErrorMappingTest,
    ::testing::Values(
        MappingCase{"invalid_token_401", Call::profile, devstack::unauthorized(), "[err_invalid_token] Invalid token",
                    401, "err_invalid_token", Details::body},
        MappingCase{"membership_expired_403", Call::profile, devstack::membershipExpired(),
                    "[err_membership_expired] membership expired", 403, "err_membership_expired", Details::body},
        MappingCase{"device_limit_on_200", Call::profile, devstack::deviceLimitReached(200),
                    "[err_device_limit_reached] device limit reached", 200, "err_device_limit_reached", Details::body},
        MappingCase{"error_code_only", Call::profile,
                    TestResponse::json(400, parseJson(R"({"error": "err_invalid_token"})")),
                    "[err_invalid_token] error", 400, "err_invalid_token", Details::body},
        MappingCase{"error_and_code", Call::profile,
                    TestResponse::json(401, parseJson(R"({"error": "Invalid token", "code": "err_invalid_token"})")),
                    "[err_invalid_token] Invalid token", 401, "err_invalid_token", Details::body},
        MappingCase{"error_sentence", Call::profile,
                    TestResponse::json(500, parseJson(R"({"error": "Database unavailable"})")), "Database unavailable",
                    500, std::nullopt, Details::body},
        MappingCase{"error_null_on_200", Call::profile, TestResponse::json(200, profileWithNullError()), "error", 200,
                    std::nullopt, Details::body},
        MappingCase{"error_null_on_500", Call::profile, TestResponse::json(500, parseJson(R"({"error": null})")),
                    "HTTP 500 Internal Server Error", 500, std::nullopt, Details::body},
        MappingCase{"server_error_text", Call::profile, devstack::serverError(502), "HTTP 502 Bad Gateway", 502,
                    std::nullopt, Details::body},
        MappingCase{"empty_503", Call::profile, TestResponse::empty(503), "HTTP 503 Service Unavailable", 503,
                    std::nullopt, Details::transport},
        MappingCase{"null_profile", Call::profile, TestResponse::json(200, Json(nullptr)), "empty profile response",
                    200, std::nullopt, Details::none},
        MappingCase{"profile_array", Call::profile, TestResponse::json(200, parseJson("[1]")),
                    "expected a JSON object in the answer, got array", 200, std::nullopt, Details::body},
        MappingCase{"malformed_profile", Call::profile, devstack::malformedJson(),
                    "expected a JSON object in the answer, got text", 200, std::nullopt, Details::body},
        MappingCase{"profile_stall", Call::profile, devstack::stall(), "线路配置超时", std::nullopt,
                    "err_profile_timeout_client", Details::map},
        MappingCase{"profile_stall_after_headers", Call::profile, devstack::stallAfterHeaders(), "线路配置超时",
                    std::nullopt, "err_profile_timeout_client", Details::map},
        MappingCase{"profile_never_handshakes", Call::profile, devstack::stall(), "线路配置超时", std::nullopt,
                    "err_profile_timeout_client", Details::map, Target::neverHandshake},
        MappingCase{"profile_refused", Call::profile, devstack::stall(),
                    "网络不可达或 baseUrl 错误; TransportError[connectionError]...", std::nullopt, std::nullopt,
                    Details::transport, Target::refused},
        MappingCase{"profile_untrusted_certificate", Call::profile, devstack::stall(),
                    "The server's certificate could not be verified", std::nullopt, std::nullopt, Details::transport,
                    Target::untrusted},
        MappingCase{"legacy_stall", Call::legacy, devstack::stall(), "请求超时; TransportError[receiveTimeout]...",
                    std::nullopt, std::nullopt, Details::transport},
        MappingCase{"legacy_never_handshakes", Call::legacy, devstack::stall(),
                    "请求超时; TransportError[connectionTimeout]...", std::nullopt, std::nullopt, Details::transport,
                    Target::neverHandshake},
        MappingCase{"legacy_closed", Call::legacy, devstack::closeWithoutAnswer(),
                    "网络不可达或 baseUrl 错误; TransportError[connectionError]...", std::nullopt, std::nullopt,
                    Details::transport},
        MappingCase{"legacy_object", Call::legacy, TestResponse::json(200, parseJson(R"({"nodes": []})")),
                    "expected a JSON array in the answer, got object", 200, std::nullopt, Details::body},
        MappingCase{"legacy_error_body_on_200", Call::legacy,
                    TestResponse::json(200, parseJson(R"({"error": "err_maintenance"})")), "[err_maintenance] error",
                    200, "err_maintenance", Details::body}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

// The profile and line-list limits replace the client's: with the client's receive limit far
// away, each request gives up after its own.
TEST(ApiTimeoutsTest, RequestsGiveUpAfterTheirOwnLimits) {
  BackendSimulator sim;
  platform::testing::failTestOnUnexpectedRequests(sim.server());
  TestCredentials credentials(QStringLiteral("tok"));
  ApiTimeouts limits = testing::answeredTimeouts();
  // The two limits differ so that the number in each error text shows which one was applied: 1000
  // ms for the list, 2000 ms for the profile.
  limits.nodes.receive = 1000ms;
  limits.profile = 2000ms;
  const auto api = makeApi(sim, credentials, limits);
  sim.setFault(kProfile, devstack::stall());
  sim.setFault(kLegacy, devstack::stall());

  const auto profile = apiFailure(api->fetchProfile("dev-1", "PC", "hk-01"));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->apiCode(), QStringLiteral("err_profile_timeout_client"));
  // The waiting time is looked for in the details because the profile's message is replaced on a
  // time-out. For the node list below it is in the message itself.
  EXPECT_TRUE(profile->detailsText().contains(QStringLiteral("No answer data for 2000 ms")))
      << profile->detailsText().toStdString();

  const auto nodes = apiFailure(api->fetchNodes());
  ASSERT_TRUE(nodes);
  EXPECT_TRUE(nodes->message().contains(QStringLiteral("No answer data for 1000 ms")))
      << nodes->message().toStdString();
  EXPECT_FALSE(nodes->apiCode().has_value());
}

TEST(ApiTimeoutsTest, TheBuildsLimits) {
  const ApiTimeouts t = ApiTimeouts::standard();
  EXPECT_EQ(t.client, (platform::HttpTimeouts{20s, 30s, 30s}));
  EXPECT_EQ(t.nodes, (platform::HttpTimeouts{10s, 10s, 10s}));
  EXPECT_EQ(t.profile, 75s);
  EXPECT_EQ(ApiService::profileReceiveTimeout(), 75s);
  // Whole seconds from 30 up to the 120 tested here are taken as given. 29, a negative number, a
  // fraction, other text or an empty setting gives the standard 75 seconds and no error.
  const std::pair<const char*, std::chrono::seconds> settings[] = {
      {"75", 75s}, {"30", 30s}, {"120", 120s}, {"29", 75s}, {"-5", 75s}, {"abc", 75s}, {"", 75s}, {"7.5", 75s}};
  for (const auto& [text, limit] : settings) {
    EXPECT_EQ(ApiService::profileReceiveTimeout(QString::fromLatin1(text)), limit) << text;
  }
  // The client object keeps the client limits; requests carry their own.
  const auto client = ApiService::buildHttpClient(QStringLiteral("https://api.example"));
  // Without limits of its own, buildHttpClient uses the standard client limits. The longer profile
  // limit must not leak into them.
  EXPECT_EQ(client->timeouts(), t.client);
  EXPECT_EQ(client->baseUrl(), QStringLiteral("https://api.example"));
}

TEST(ApiProvidersTest, OneServiceUnderBothFacades) {
  platform::ProviderContainer container;
  const std::shared_ptr<ApiService> service = container.read(apiServiceProvider);
  ASSERT_TRUE(service);
  // A second read has to return the same object, so that users of the container share one service
  // and one HTTP client.
  EXPECT_EQ(container.read(apiServiceProvider), service);
  EXPECT_EQ(service->httpClient().baseUrl(), AppConfig::resolveBaseUrl());
  EXPECT_TRUE(container.read(nodeApiProvider));
  // The node facade is kept by the container as well and is not built anew for each read.
  EXPECT_EQ(container.read(nodeApiProvider), container.read(nodeApiProvider));
  EXPECT_TRUE(container.read(profileApiProvider));
}

}  // namespace
}  // namespace brisvale
