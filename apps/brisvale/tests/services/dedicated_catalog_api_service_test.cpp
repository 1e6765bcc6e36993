// The dedicated catalogue client against the backend simulator over real HTTPS: the request as
// it reaches the wire, and what every kind of answer and failure becomes.

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "services/dedicated_catalog_api_service.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using devstack::DedicatedStoreArea;
using platform::Json;
using platform::parseJson;
using platform::waitForTask;
using platform::testing::RecordedRequest;
using platform::testing::TestResponse;
using Availability = DedicatedCatalogAvailability;
using namespace Qt::Literals::StringLiterals;

// The endpoint name the simulator files this answer under; setFault and failNext take it as a
// QString, so the conversion is done once here.
const QString kCatalog = QString::fromLatin1(DedicatedStoreArea::kCatalog);

// Member order matters: the initializer of area calls into sim, and api is built from options(),
// which reads the origin and client configuration of sim. Destruction runs the other way, so the
// client goes before the server it talks to.
class DedicatedCatalogApiServiceTest : public ::testing::Test {
 public:  // the rows of the tables arrange through it
  DedicatedCatalogApiServiceTest() { platform::testing::failTestOnUnexpectedRequests(sim.server()); }

  // Limits an answered request never reaches on a loaded machine.
  platform::HttpClientOptions options() const {
    // Starts from the service's own option builder, so apart from the limits below the tests run
    // with the settings the service gives itself.
    platform::HttpClientOptions o = DedicatedCatalogApiService::clientOptions(sim.origin(), sim.clientConfiguration());
    o.timeouts = {.connect = 30s, .send = 30s, .receive = 30s};
    return o;
  }
  // A short receive limit, for an answer that stalls.
  platform::HttpClientOptions stallingOptions() const {
    platform::HttpClientOptions o = options();
    // Connect and send keep their 30 s, so a slow handshake on a loaded machine is not taken for
    // the stall under test.
    o.timeouts.receive = 300ms;
    return o;
  }

  devstack::BackendSimulator sim;
  DedicatedStoreArea& area = sim.addArea(std::make_unique<DedicatedStoreArea>());
  DedicatedCatalogApiService api{options()};
};

// The locale is trimmed before it becomes a parameter: " en " goes out as locale=en, and two
// blanks trim to nothing, which drops the parameter altogether. The brand is there in each row
// although the caller never passes it.
TEST_F(DedicatedCatalogApiServiceTest, RequestCarriesBrandAndLocaleOnly) {
  const struct {
    QString locale;
    QByteArray target;
  } cases[] = {
      {u"zh"_s, "/api/dedicated-node/catalog?brand=tarnwick&locale=zh"},
      {u" en "_s, "/api/dedicated-node/catalog?brand=tarnwick&locale=en"},
      {u"  "_s, "/api/dedicated-node/catalog?brand=tarnwick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.constData());
    EXPECT_EQ(waitForTask(api.fetchCatalog(c.locale)).status, Availability::ready);
    const RecordedRequest& request = sim.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.header("Accept"), "application/json");
    // Header names are case-insensitive in HTTP, so they are lowered before comparing; otherwise
    // another spelling would pass unnoticed. The catalogue request carries no credential, and no
    // content type since it has no body.
    for (const QByteArray& name : request.headerNames()) {
      const QByteArray lower = name.toLower();
      EXPECT_NE(lower, "authorization");
      EXPECT_NE(lower, "content-type");
      EXPECT_FALSE(lower.startsWith("x-")) << name.constData();
    }
  }
}

TEST_F(DedicatedCatalogApiServiceTest, EveryAnswerBecomesACatalogue) {
  // Carries an error and a usable catalogue at once. Sent with 429 below, it comes out as ready
  // with international enabled, so the error field does not stop the reading.
  const Json errorCatalogue = parseJson(R"({"error": "err_rate", "status": "ready", "international_enabled": true})");
  // A 404 means empty whatever its body. For 403 and 429 an object is read as a catalogue, and one
  // without a status gives empty, while text or a list gives unavailable. A 500 is unavailable
  // even with an object. On 200, a missing body or an empty object is empty, and anything that
  // does not read, such as 1e400, which is past the range of a double, is unavailable.
  const struct {
    const char* name;
    std::optional<TestResponse> answer;  // none: the sample catalogue
    Availability status;
    bool international = false;
  } cases[] = {
      {"published", std::nullopt, Availability::ready, true},
      {"404 object", devstack::apiError(404, u"err_catalog_not_found"_s), Availability::empty},
      {"404 text", devstack::serverError(404), Availability::empty},
      {"no body", TestResponse::empty(200), Availability::empty},
      {"empty object", TestResponse::json(200, Json::object()), Availability::empty},
      {"list", devstack::listInsteadOfObject(200), Availability::unavailable},
      {"text", TestResponse::text(200, "catalogue"), Availability::unavailable},
      {"number beyond the reader", TestResponse::text(200, R"({"catalog_version": 1e400})", "application/json"),
       Availability::unavailable},
      {"unreadable provider summary",
       TestResponse::json(200, parseJson(R"({"status": "ready", "personal_regions": [{"provider_summary": []}]})")),
       Availability::unavailable},
      {"503", devstack::serverError(503), Availability::unavailable},
      {"500 object", devstack::apiError(500, u"err_internal"_s), Availability::unavailable},
      {"403 error object", devstack::apiError(403, u"err_forbidden"_s, u"no"_s), Availability::empty},
      {"429 object read as a catalogue", TestResponse::json(429, errorCatalogue), Availability::ready, true},
      {"403 text", devstack::serverError(403), Availability::unavailable},
      {"403 list", devstack::listInsteadOfObject(403), Availability::unavailable},
      {"closed without an answer", devstack::closeWithoutAnswer(), Availability::unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every request of the row gets the answer: Qt sends a request once more when the
    // connection closes before an answer.
    if (c.answer) sim.setFault(kCatalog, *c.answer);
    const DedicatedCatalog catalog = waitForTask(api.fetchCatalog(u"zh"_s));
    // Cleared before the checks, so no fault of one row reaches the next, nor the fetch after the
    // loop that expects the sample.
    sim.clearFaults();
    EXPECT_EQ(catalog.status, c.status);
    EXPECT_EQ(catalog.internationalEnabled, c.international);
    if (c.status == Availability::unavailable) {
      // Compares the whole value, so nothing half read may remain: the row with the unreadable
      // provider summary says "ready" in its body and still has to equal the fallback.
      EXPECT_EQ(catalog, DedicatedCatalog::fallbackUnavailable());
    }
  }
  EXPECT_EQ(waitForTask(api.fetchCatalog(u"zh"_s)),
            DedicatedCatalog::fromJson(DedicatedStoreArea::sampleCatalog()));  // the sample, read in full

  // A stalled answer, ended by the receive limit.
  sim.setFault(kCatalog, devstack::stall());
  // A second client is needed because the limits are fixed when a client is built; the fixture's
  // api would wait 30 s for this answer.
  DedicatedCatalogApiService stalling{stallingOptions()};
  EXPECT_EQ(waitForTask(stalling.fetchCatalog(u"zh"_s)), DedicatedCatalog::fallbackUnavailable());
}

// The counterpart of the unreadable summary row above: under 200 such a body turns into the
// fallback, but under 403 the type error leaves the task and reaches the caller.
TEST_F(DedicatedCatalogApiServiceTest, AnErrorObjectThatDoesNotReadThrows) {
  sim.failNext(kCatalog,
               TestResponse::json(403, parseJson(R"({"error": "x", "team_regions": [{"provider_summary": "p"}]})")));
  EXPECT_THROW(waitForTask(api.fetchCatalog(u"zh"_s)), platform::JsonTypeError);
}

TEST_F(DedicatedCatalogApiServiceTest, NoServerAndNoHandshakeAreUnavailable) {
  const platform::testing::ReservedLoopbackPort closed;
  // Nothing serves this port, so there is no client configuration of its own to use; the
  // simulator's fills the place.
  DedicatedCatalogApiService refused{
      DedicatedCatalogApiService::clientOptions(closed.origin(), sim.clientConfiguration())};
  EXPECT_EQ(waitForTask(refused.fetchCatalog(u"zh"_s)), DedicatedCatalog::fallbackUnavailable());

  platform::testing::HttpsTestServer silent(platform::testing::HttpsTestServer::Mode::neverHandshake);
  platform::HttpClientOptions o =
      DedicatedCatalogApiService::clientOptions(silent.origin(), silent.clientConfiguration());
  // The server never completes the handshake, so the fetch can end only through a limit. This one
  // is cut to 200 ms to keep the test short.
  o.timeouts.connect = 200ms;
  DedicatedCatalogApiService timedOut{o};
  EXPECT_EQ(waitForTask(timedOut.fetchCatalog(u"zh"_s)), DedicatedCatalog::fallbackUnavailable());
}

TEST_F(DedicatedCatalogApiServiceTest, AServiceGoneMidRequestGivesTheUnavailableCatalogue) {
  sim.setFault(kCatalog, devstack::stall());
  auto service = std::make_unique<DedicatedCatalogApiService>(options());
  // QCoro tasks start running when called, so the request is already under way before anything
  // waits for it.
  QCoro::Task<DedicatedCatalog> pending = service->fetchCatalog(u"zh"_s);
  // Makes sure the request has arrived before the service is destroyed; without it the reset could
  // come before anything was sent, which is a different case. The stall keeps the answer from
  // ending the fetch first.
  ASSERT_TRUE(sim.server().waitForRequests(1));
  service.reset();
  // The task outlives the service that made it and must still finish with a value rather than hang
  // or touch the destroyed object. It is moved because a task cannot be copied.
  EXPECT_EQ(waitForTask(std::move(pending)), DedicatedCatalog::fallbackUnavailable());
}

}  // namespace
}  // namespace brisvale
