// The simulated dedicated store and catalogue over HTTPS: credentials, lists, the intent order
// with its idempotency key, accounts kept apart, the public catalogue and scripted failures.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/wait_for.h"
#include "platform/http/http_client.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"

namespace devstack {
namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpRequest;
using platform::Json;
using platform::TransportError;

// One shape for a good answer and a refused one, so a test can check status and body the same way
// whichever path through send() made it.
struct Answer {
  int status = 0;
  Json json;           // the body when it is JSON, else null
  QByteArray rawBody;  // the body when it is text
};

class DedicatedStoreAreaTest : public ::testing::Test {
 protected:
  // An empty token sends no Authorization header at all, which is how the tests act signed out.
  // The client reports an error status by throwing TransportError, and the catch turns that back
  // into an Answer, so a test can expect 401 or 409 without a try block.
  Answer send(HttpRequest request, const QByteArray& token = "tok") {
    if (!token.isEmpty()) request = std::move(request).withHeader("Authorization", "Bearer " + token);
    try {
      const platform::HttpResponse r = platform::waitForTask(client_.send(std::move(request)), 10s);
      return {r.status, r.decoded.json(), r.decoded.text().toUtf8()};
    } catch (const TransportError& e) {
      // A failure with no HTTP status gives 0, which matches no expected status, so a broken
      // connection fails the check.
      return {e.statusCode().value_or(0), e.body().json(), e.body().text().toUtf8()};
    }
  }
  Answer get(const char* path, const QByteArray& token = "tok") {
    return send(HttpRequest::get(QString::fromLatin1(path)), token);
  }
  Answer create(const Json& body, const QByteArray& token = "tok") {
    return send(HttpRequest::post(QStringLiteral("/api/store/dedicated/orders")).withJson(body), token);
  }

  // The order of these members matters: store_ is made by sim_, and client_ takes its origin and
  // TLS settings from it. Destruction runs in reverse, so the client goes before the simulator it
  // talks to.
  BackendSimulator sim_;
  // The simulator takes ownership of the area; the reference stays usable for as long as sim_
  // lives.
  DedicatedStoreArea& store_ = sim_.addArea(std::make_unique<DedicatedStoreArea>());
  HttpClient client_{platform::HttpClientOptions{
      .baseUrl = sim_.origin(), .timeouts = {5s, 5s, 5s}, .tls = sim_.clientConfiguration()}};
};

TEST_F(DedicatedStoreAreaTest, ListsNeedACredentialAndAnswerObjects) {
  // Each row holds a path, the member that wraps its list and the number of entries in the sample
  // account.
  const struct {
    const char* path;
    const char* key;
    std::size_t size;
  } lists[] = {
      {"/api/store/dedicated/products", "products", 6},
      {"/api/store/dedicated/orders", "orders", 1},
      {"/api/store/dedicated/instances", "instances", 1},
      {"/api/store/dedicated/teams", "teams", 1},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.path);
    const Answer signedOut = get(list.path, "");
    EXPECT_EQ(signedOut.status, 401);
    EXPECT_EQ(signedOut.json["code"], "err_auth_required");
    EXPECT_EQ(signedOut.json["message"], "请先登录");
    // No credential has been registered yet, so "tok" is accepted although nothing issued it.
    const Answer answer = get(list.path);
    ASSERT_EQ(answer.status, 200);
    // Must stop the test here: the answer is const, and looking up a key in a const value that is
    // no object throws.
    ASSERT_TRUE(answer.json.is_object());
    EXPECT_EQ(answer.json[list.key].size(), list.size);
  }
  const Json product = get("/api/store/dedicated/products").json["products"][0];
  EXPECT_EQ(product["product_code"], "dedi_personal_overseas_1m");
  EXPECT_EQ(product["price_cents"], 2999);
  EXPECT_EQ(get("/api/store/dedicated/instances").json["instances"][0]["status"], "active");

  // Once credentials are registered, others are refused.
  sim_.state().acceptToken(QStringLiteral("tok"));
  EXPECT_EQ(get("/api/store/dedicated/teams", "other").json["code"], "err_invalid_token");
  EXPECT_EQ(get("/api/store/dedicated/teams").status, 200);
}

TEST_F(DedicatedStoreAreaTest, IntentOrderIsIdempotentAndRefusesASecondRequest) {
  const Json body = {{"product_code", "dedi_personal_overseas_1m"}, {"idempotency_key", "k-1"}, {"note", "region:JP"}};
  const Answer first = create(body);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.json["status"], "pending_payment");
  EXPECT_EQ(first.json["product_code"], "dedi_personal_overseas_1m");
  ASSERT_TRUE(first.json["order_id"].is_number_integer());
  // The recorded body is absent until a create arrives, so this has to hold before it is
  // dereferenced below.
  ASSERT_TRUE(store_.lastCreateBody());
  EXPECT_EQ(platform::dumpJson(*store_.lastCreateBody()), platform::dumpJson(body));  // as received

  const Json orders = get("/api/store/dedicated/orders").json["orders"];
  // The sample account starts with one order, so the new one makes two and stands at index 1.
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[1]["order_id"], first.json["order_id"]);
  EXPECT_EQ(orders[1]["note"], "region:JP");
  EXPECT_FALSE(orders[1]["created_at"].get<std::string>().empty());

  // The same key again: the same order, nothing new.
  const Answer replay = create(body);
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.json["order_id"], first.json["order_id"]);
  EXPECT_EQ(get("/api/store/dedicated/orders").json["orders"].size(), 2u);

  // A key is tied to the request it first came with. "k-1" with another product is a conflict, not
  // a replay of the first order.
  const Answer reused = create({{"product_code", "dedi_personal_overseas_3m"}, {"idempotency_key", "k-1"}});
  EXPECT_EQ(reused.status, 409);
  EXPECT_EQ(reused.json["code"], "err_idempotency_key_reused");
  // A fresh key does not get round the pending rule: "k-1" left an unpaid order for this product,
  // so a second request for it is refused.
  const Answer second = create({{"product_code", "dedi_personal_overseas_1m"}, {"idempotency_key", "k-2"}});
  EXPECT_EQ(second.status, 409);
  EXPECT_EQ(second.json["code"], "err_order_pending");
  EXPECT_EQ(second.json["message"], "该套餐已有待确认申请，请勿重复提交");
}

TEST_F(DedicatedStoreAreaTest, IntentOrderValidationTable) {
  // Read from the sample data, so the rows below use a team the account really has.
  const qint64 team = get("/api/store/dedicated/teams").json["teams"][0]["team_id"].get<qint64>();
  struct Case {
    const char* name;
    Json body;
    int status;
    const char* code;  // empty for a created order
  };
  // The rows run in order against one store, so each row that gets as far as a key has its own,
  // and the two that succeed name different products; otherwise the replay or pending rule would
  // answer instead. The blank key is two spaces, which counts as no key.
  const Case cases[] = {
      {"a list body", Json::array({1}), 400, "err_invalid_request"},
      {"no product", {{"idempotency_key", "a"}}, 400, "err_invalid_request"},
      {"blank key",
       {{"product_code", "dedi_personal_overseas_3m"}, {"idempotency_key", "  "}},
       400,
       "err_idempotency_key_required"},
      {"unknown product", {{"product_code", "dedi_nope"}, {"idempotency_key", "b"}}, 404, "err_product_not_found"},
      {"not on sale",
       {{"product_code", "dedi_team_domestic_1m"}, {"idempotency_key", "c"}, {"team_id", team}},
       409,
       "err_product_unavailable"},
      {"team product without a team",
       {{"product_code", "dedi_team_overseas_1m"}, {"idempotency_key", "d"}},
       400,
       "err_team_required"},
      {"somebody else's team",
       {{"product_code", "dedi_team_overseas_1m"}, {"idempotency_key", "e"}, {"team_id", 999}},
       404,
       "err_team_not_found"},
      {"own team", {{"product_code", "dedi_team_overseas_1m"}, {"idempotency_key", "f"}, {"team_id", team}}, 200, ""},
      {"new team by name",
       {{"product_code", "dedi_team_overseas_3m"}, {"idempotency_key", "g"}, {"team_name", " Ops "}},
       200,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = create(c.body);
    EXPECT_EQ(answer.status, c.status);
    // A created order has no error code to compare, so those rows check the status alone.
    if (*c.code != '\0') {
      EXPECT_EQ(answer.json["code"], c.code);
      EXPECT_TRUE(answer.json["message"].is_string());
    }
  }
  // One sample team plus the one made by the last row gives two; the refused rows added none. The
  // name was sent as " Ops " and is stored trimmed.
  const Json teams = get("/api/store/dedicated/teams").json["teams"];
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[1]["name"], "Ops");
}

TEST(DedicatedStoreAccountsTest, EachUserSeesItsOwnStore) {
  BackendSimulator sim;
  auto& accounts = sim.addArea(std::make_unique<AccountArea>());
  // The store is given a function that turns a bearer token into an email and keeps its data by
  // that email. The function refers to the account area, which the simulator owns along with the
  // store.
  auto& store = sim.addArea(
      std::make_unique<DedicatedStoreArea>([&accounts](const QString& token) { return accounts.emailOfToken(token); }));
  // Only Alice gets sample data, so Bob's empty list below shows that the accounts are kept apart.
  store.seedSampleAccount(QString::fromLatin1(AccountArea::kAliceEmail));
  HttpClient client(
      platform::HttpClientOptions{.baseUrl = sim.origin(), .timeouts = {5s, 5s, 5s}, .tls = sim.clientConfiguration()});
  // Unlike the fixture's send(), this one lets TransportError through, so a failed sign-in ends
  // the test at once.
  const auto send = [&](HttpRequest request) { return platform::waitForTask(client.send(std::move(request)), 10s); };
  const auto signIn = [&](const char* email, const char* password) {
    const Json body = {{"account", email}, {"password", password}, {"device_id", "dev-store"}};
    return send(HttpRequest::post(QStringLiteral("/api/auth/login")).withJson(body))
        .decoded.json()["token"]
        .get<std::string>();
  };
  const auto instances = [&](const std::string& token) {
    return send(HttpRequest::get(QStringLiteral("/api/store/dedicated/instances"))
                    .withHeader("Authorization", QByteArray("Bearer ") + token.c_str()))
        .decoded.json()["instances"];
  };
  const std::string alice = signIn(AccountArea::kAliceEmail, AccountArea::kAlicePassword);
  const std::string bob = signIn(AccountArea::kBobEmail, AccountArea::kBobPassword);
  EXPECT_EQ(instances(alice).size(), 1u);
  EXPECT_TRUE(instances(bob).empty());

  // A credential the account area does not know is refused.
  try {
    // This call has to throw; FAIL() covers the case where the unknown token is let in.
    instances("dev-unknown");
    FAIL() << "expected 401";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(e.body().json()["code"], "err_invalid_token");
  }
}

TEST_F(DedicatedStoreAreaTest, CatalogueIsPublicAndReplaceable) {
  const Answer catalogue = get("/api/dedicated-node/catalog?brand=tarnwick&locale=zh", "");
  ASSERT_EQ(catalogue.status, 200);
  EXPECT_EQ(catalogue.json["status"], "ready");
  EXPECT_EQ(catalogue.json["personal_regions"].size(), DedicatedStoreArea::sampleCatalog()["personal_regions"].size());
  EXPECT_FALSE(catalogue.json["domestic_intent_regions"].empty());
  // Taken before any further get, because the next request then becomes the last one.
  const RecordedRequest& request = sim_.requests().last();
  EXPECT_EQ(request.query, "brand=tarnwick&locale=zh");
  // Shows that the 200 above came without a credential, not merely with one that was ignored.
  EXPECT_FALSE(request.header("Authorization"));

  // A brand the catalogue does not know gives 404, while leaving the brand out, as below, still
  // gives the body.
  EXPECT_EQ(get("/api/dedicated-node/catalog?brand=other", "").status, 404);
  store_.setCatalogBody(Json{{"status", "unavailable"}});
  EXPECT_EQ(get("/api/dedicated-node/catalog", "").json, (Json{{"status", "unavailable"}}));
  sim_.failNext(DedicatedStoreArea::kCatalog, apiError(404, QStringLiteral("err_not_found")));
  EXPECT_EQ(get("/api/dedicated-node/catalog", "").status, 404);
  // Refused and scripted answers count as hits too: the ready catalogue, the other brand, the
  // replaced body and the scripted 404 make four.
  EXPECT_EQ(sim_.hits(DedicatedStoreArea::kCatalog), 4);
}

TEST_F(DedicatedStoreAreaTest, ScriptedFailures) {
  // Failures are queued per endpoint, so all three can be set up first and each waits for its own
  // request.
  sim_.failNext(DedicatedStoreArea::kOrderCreate, apiError(409, QStringLiteral("err_conflict"), QStringLiteral("dup")));
  sim_.failNext(DedicatedStoreArea::kProducts, serverError(500));
  sim_.failNext(DedicatedStoreArea::kTeams, listInsteadOfObject());

  const Answer conflict = create({{"product_code", "dedi_personal_overseas_3m"}, {"idempotency_key", "x"}});
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.json["message"], "dup");
  const Answer broken = get("/api/store/dedicated/products");
  EXPECT_EQ(broken.status, 500);
  // The scripted 500 carries text, not a JSON object, which is why the raw body is checked next.
  EXPECT_FALSE(broken.json.is_object());
  EXPECT_FALSE(broken.rawBody.isEmpty());
  const Answer list = get("/api/store/dedicated/teams");
  EXPECT_EQ(list.status, 200);
  EXPECT_TRUE(list.json.is_array());

  // Each failure served once; the data again afterwards, and the failed create made no order.
  EXPECT_EQ(create({{"product_code", "dedi_personal_overseas_3m"}, {"idempotency_key", "x"}}).status, 200);
  EXPECT_EQ(get("/api/store/dedicated/products").status, 200);
  EXPECT_TRUE(get("/api/store/dedicated/teams").json.is_object());
  // One sample order plus one from the second try. Key "x" was not used up by the scripted
  // conflict, so sending it again created an order and was not treated as a replay.
  EXPECT_EQ(get("/api/store/dedicated/orders").json["orders"].size(), 2u);
}

}  // namespace
}  // namespace devstack
