// The dedicated store client against the backend simulator over real HTTPS: the five requests
// as they reach the wire, the new order's body, the credential rule, how each kind of failed
// or unreadable answer arrives in MembershipApiException, and a request flow on the store.

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account_api_test_support.h"
#include "models/dedicated_order.h"
#include "platform/core/json.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "services/backend_client_options.h"
#include "services/dedicated_store_api_service.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"

namespace brisvale {
namespace {

using devstack::DedicatedStoreArea;
using platform::Json;
using platform::parseJson;
using platform::waitForTask;
using platform::testing::HttpsTestServer;
using platform::testing::RecordedRequest;
using platform::testing::TestResponse;
using namespace Qt::Literals::StringLiterals;

// Used on both sides: the fixture has the simulator accept it and signs the client in with it, and
// the header checks expect it after "Bearer ".
const QString kToken = u"store-token"_s;
// The four reading operations share this text; the new order has its own below.
const QString kLoadFailed = u"加载独享节点数据失败"_s;
const QString kCreateFailed = u"提交开通意向失败"_s;

// One operation of the client, run to its end; what it gave is dropped.
struct Operation {
  const char* name;
  // Faults are set by this name and not by path, which matters for the orders: listing and
  // creating share one path but have separate names, so a fault for one leaves the other alone.
  const char* endpoint;  // the simulator's endpoint name
  QByteArray method;
  QByteArray path;
  // The message expected when a 200 answer cannot be read. A failing status without a message of
  // its own gives an "HTTP ..." text instead.
  QString fallback;
  // Takes the client as an argument, so the same row can run against the fixture's client or one
  // pointed at a closed port.
  std::function<void(DedicatedStoreApiService&)> run;
};

// The tests loop over this table, so an operation added here is also checked for its wire format,
// the credential rule, the failed answers and the closed port.
const Operation kOperations[] = {
    {"products", DedicatedStoreArea::kProducts, "GET", "/api/store/dedicated/products", kLoadFailed,
     [](auto& api) { waitForTask(api.listProducts()); }},
    {"orders", DedicatedStoreArea::kOrders, "GET", "/api/store/dedicated/orders", kLoadFailed,
     [](auto& api) { waitForTask(api.listOrders()); }},
    {"instances", DedicatedStoreArea::kInstances, "GET", "/api/store/dedicated/instances", kLoadFailed,
     [](auto& api) { waitForTask(api.listInstances()); }},
    {"teams", DedicatedStoreArea::kTeams, "GET", "/api/store/dedicated/teams", kLoadFailed,
     [](auto& api) { waitForTask(api.listTeams()); }},
    {"new order", DedicatedStoreArea::kOrderCreate, "POST", "/api/store/dedicated/orders", kCreateFailed,
     [](auto& api) {
       waitForTask(api.createIntentOrder(DedicatedIntentOrder(u"key-wire"_s, u"dedi_personal_overseas_3m"_s)));
     }},
};

// The error an operation ends with; fails the test when it succeeds or throws something else.
std::optional<MembershipApiException> failureOf(const Operation& operation, DedicatedStoreApiService& api) {
  // Any other exception type is not caught here and goes on to the test framework, which reports
  // it. Callers must check the result before dereferencing it, since a success gives nullopt.
  try {
    operation.run(api);
  } catch (const MembershipApiException& error) {
    return error;
  }
  ADD_FAILURE() << operation.name << ": no error";
  return std::nullopt;
}

// sim and credentials are declared before api because its initializer uses both. area refers to an
// object handed over to sim, so it must not be used beyond the life of sim.
class DedicatedStoreApiServiceTest : public ::testing::Test {
 public:  // the rows of the tables arrange through it
  DedicatedStoreApiServiceTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    // Both halves are needed: the simulator has to know the token and the client has to hold it,
    // or the operations that are expected to succeed would end in an exception.
    sim.state().acceptToken(kToken);
    credentials.signIn(kToken);
  }

  devstack::BackendSimulator sim;
  DedicatedStoreArea& area = sim.addArea(std::make_unique<DedicatedStoreArea>());
  testing::MemoryCredentials credentials;
  DedicatedStoreApiService api{credentials.tokens, backendClientOptions(sim.origin(), sim.clientConfiguration())};
};

TEST_F(DedicatedStoreApiServiceTest, RequestsOnTheWire) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    const qsizetype before = sim.requests().size();
    operation.run(api);
    // Exactly one request per operation, which also proves that the last logged request belongs to
    // this operation and not to the one before.
    ASSERT_EQ(sim.requests().size(), before + 1);
    const RecordedRequest& request = sim.requests().back();
    EXPECT_EQ(request.method, operation.method);
    EXPECT_EQ(request.target, operation.path);  // no query at all
    EXPECT_EQ(request.header("Authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(request.header("Accept"), "application/json");
    // Expected on the GET requests too, although they have no body; the loop makes no exception
    // for them.
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    for (const QByteArray& name : request.headerNames()) {
      EXPECT_FALSE(name.toLower().startsWith("x-")) << name.constData();  // no release headers
    }
  }
}

// The body has a fixed key order: product_code, idempotency_key, note, team_name, team_id.
// Optional values are trimmed and left out when blank, and a team id is left out unless positive,
// so 0 and -3 give the same body as no id. The last row sets the id first and still finds it last.
TEST_F(DedicatedStoreApiServiceTest, NewOrderBodyKeepsItsKeyOrderAndSendsOnlyWhatIsSet) {
  const struct {
    const char* name;
    // Receives the base order and returns the one to send, so each row states just what it adds to
    // the two required values.
    std::function<DedicatedIntentOrder(DedicatedIntentOrder)> with;
    const char* body;  // compact, as sent
  } cases[] = {
      {"required only", [](auto o) { return o; }, R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k"})"},
      {"note trimmed", [](auto o) { return o.withNote(u"  region:SG "_s); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k","note":"region:SG"})"},
      {"blank note", [](auto o) { return o.withNote(u" \t "_s); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k"})"},
      {"team name trimmed", [](auto o) { return o.withTeamName(u" Ops "_s); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k","team_name":"Ops"})"},
      {"blank team name", [](auto o) { return o.withTeamName(u"   "_s); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k"})"},
      {"team id 0", [](auto o) { return o.withTeamId(0); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k"})"},
      {"team id -3", [](auto o) { return o.withTeamId(-3); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k"})"},
      {"everything, set in another order",
       [](auto o) { return o.withTeamId(301).withTeamName(u"运维"_s).withNote(u"region:CN-SH"_s); },
       R"({"product_code":" dedi_team_overseas_1m","idempotency_key":"k","note":"region:CN-SH","team_name":"运维","team_id":301})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The code goes out untrimmed; the simulator refuses it, which does not matter here.
    const DedicatedIntentOrder order = c.with(DedicatedIntentOrder(u"k"_s, u" dedi_team_overseas_1m"_s));
    // The refusal is expected and dropped, because the request is in the log by then. An exception
    // of another type would still fail the test.
    try {
      waitForTask(api.createIntentOrder(order));
    } catch (const MembershipApiException&) {
    }
    ASSERT_FALSE(sim.requests().isEmpty());
    // Compared as text, not as parsed JSON: a parsed comparison would not notice a changed key
    // order or added whitespace.
    EXPECT_EQ(sim.requests().back().body.toStdString(), std::string(c.body));
  }
}

// The credential is looked at on each call, not just when the client is built: api was made before
// either state is set, and both must take effect.
TEST_F(DedicatedStoreApiServiceTest, NoCredentialFailsBeforeAnythingIsSent) {
  const std::function<void()> signedOutStates[] = {
      [this] { credentials.signOut(); }, [this] { credentials.signIn(u"   "_s); },  // blanks count as none
  };
  for (const auto& signOut : signedOutStates) {
    signOut();
    for (const Operation& operation : kOperations) {
      SCOPED_TRACE(operation.name);
      const std::optional<MembershipApiException> error = failureOf(operation, api);
      ASSERT_TRUE(error);
      // Equality with an exception made from the text alone, so neither a status nor a code may be
      // set; no answer was involved.
      EXPECT_EQ(*error, MembershipApiException(u"未登录"_s));
    }
  }
  // Checked after both states and all five operations, so a single request sent by any of them
  // would show here.
  EXPECT_TRUE(sim.requests().isEmpty());
}

// How the message is chosen: a failing object gives its "message", with the number 12 turned into
// "12"; a null message, or a body that is no object, gives the "HTTP ..." text. The "error" value
// is not used in its place. An unreadable 200 gives the operation's fallback. The row with 1e400
// fails for the teams as well, which have no field in that body, so the number spoils the whole
// answer.
TEST_F(DedicatedStoreApiServiceTest, FailedAndUnreadableAnswers) {
  const struct {
    const char* name;
    TestResponse answer;
    std::optional<QString> message;  // none: the operation's fallback text
    QString messagePrefix;           // for the HTTP layer's own texts
    // Present for unreadable successes too: those errors carry 200, which tells them apart from
    // having no answer at all.
    int status;
  } cases[] = {
      {"409 with a message",
       devstack::apiError(409, u"err_order_pending"_s, u"已有待确认申请"_s),
       u"已有待确认申请"_s,
       {},
       409},
      {"numeric message", TestResponse::json(400, parseJson(R"({"message": 12, "error": "x"})")), u"12"_s, {}, 400},
      {"null message",
       TestResponse::json(403, parseJson(R"({"message": null, "error": "err_x"})")),
       {},
       u"HTTP 403"_s,
       403},
      {"500 without an object", devstack::serverError(500), {}, u"HTTP 500"_s, 500},
      {"error list", devstack::listInsteadOfObject(502), {}, u"HTTP 502"_s, 502},
      {"success list", devstack::listInsteadOfObject(200), std::nullopt, {}, 200},
      {"success text", TestResponse::text(200, "ok"), std::nullopt, {}, 200},
      {"number beyond the reader",
       TestResponse::text(200, R"({"products": [{"product_code": "p", "price_cents": 1e400}], "order_id": 1e400})",
                          "application/json"),
       std::nullopt,
       {},
       200},
  };
  for (const Operation& operation : kOperations) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(operation.name) + " / " + c.name);
      // Set for one request only and used up by the call below, so the next row starts without a
      // leftover fault.
      sim.failNext(QString::fromLatin1(operation.endpoint), c.answer);
      const std::optional<MembershipApiException> error = failureOf(operation, api);
      ASSERT_TRUE(error);
      // The prefix decides the branch. Rows with a prefix leave message empty as well, so testing
      // message first would wrongly expect the fallback text from them.
      if (!c.messagePrefix.isEmpty()) {
        EXPECT_TRUE(error->message().startsWith(c.messagePrefix)) << error->message().toStdString();
      } else {
        EXPECT_EQ(error->message(), c.message.value_or(operation.fallback));
      }
      EXPECT_EQ(error->statusCode(), c.status);
      // Stays unset even where the body names an error, as "err_order_pending" does; callers can
      // go by the status and the message but not by a code.
      EXPECT_EQ(error->code(), std::nullopt);
      EXPECT_EQ(error->toString(), error->message());
    }
  }
}

TEST_F(DedicatedStoreApiServiceTest, NoAnswerAtAll) {
  const platform::testing::ReservedLoopbackPort closed;
  // Uses the signed-in credentials, so the failure comes from the connection and not from the
  // credential check, which would end the call earlier.
  DedicatedStoreApiService refused(credentials.tokens,
                                   backendClientOptions(closed.origin(), sim.clientConfiguration()));
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    const std::optional<MembershipApiException> error = failureOf(operation, refused);
    ASSERT_TRUE(error);
    // No answer means no status, unlike the unreadable answers above. The message is only required
    // to be non-empty, since its wording is not fixed here.
    EXPECT_EQ(error->statusCode(), std::nullopt);
    EXPECT_FALSE(error->message().isEmpty());
    EXPECT_EQ(error->code(), std::nullopt);
  }
}

// An answer without a body counts as an empty result, not as an unreadable one: 200 with nothing
// gives an empty list, while 200 with "ok" gives the fallback error.
TEST_F(DedicatedStoreApiServiceTest, EmptyAnswersGiveEmptyResults) {
  for (const char* endpoint : {DedicatedStoreArea::kProducts, DedicatedStoreArea::kOrders,
                               DedicatedStoreArea::kInstances, DedicatedStoreArea::kTeams}) {
    // All four answers are set up before the first call; each waits under its own endpoint name,
    // so the order of the calls below does not matter.
    sim.failNext(QString::fromLatin1(endpoint), TestResponse::empty(200));
  }
  EXPECT_TRUE(waitForTask(api.listProducts()).isEmpty());
  EXPECT_TRUE(waitForTask(api.listOrders()).isEmpty());
  EXPECT_TRUE(waitForTask(api.listInstances()).isEmpty());
  EXPECT_TRUE(waitForTask(api.listTeams()).isEmpty());

  sim.failNext(QString::fromLatin1(DedicatedStoreArea::kOrderCreate), TestResponse::empty(201));
  // For a new order the empty answer becomes a default-made result and no exception, so a caller
  // cannot take the lack of an error as proof that an order id came back.
  EXPECT_EQ(waitForTask(api.createIntentOrder(DedicatedIntentOrder(u"k"_s, u"dedi_personal_overseas_1m"_s))),
            DedicatedOrderCreateResult{});
}

// One run through the store where each step builds on the last: the team list supplies the id for
// the order, the created order shows up in the list, and its pending state makes the store refuse
// the next one.
TEST_F(DedicatedStoreApiServiceTest, RequestFlowOnTheStore) {
  const QList<DedicatedProduct> products = waitForTask(api.listProducts());
  // Stops the test on a wrong size, because the indexes up to 5 below would otherwise read past
  // the end of the list.
  ASSERT_EQ(products.size(), 6);
  EXPECT_EQ(products[0].productCode, u"dedi_personal_overseas_1m"_s);
  EXPECT_EQ(products[0].priceCents, 2999);
  EXPECT_TRUE(products[3].isTeam());
  EXPECT_FALSE(products[5].isAvailable);

  const QList<DedicatedTeam> teams = waitForTask(api.listTeams());
  ASSERT_EQ(teams.size(), 1);
  EXPECT_EQ(teams[0].name, u"运维小组"_s);

  const DedicatedIntentOrder order =
      DedicatedIntentOrder(u"key-1"_s, u"dedi_team_overseas_1m"_s).withTeamId(teams[0].teamId).withNote(u"region:SG"_s);
  const DedicatedOrderCreateResult created = waitForTask(api.createIntentOrder(order));
  EXPECT_GT(created.orderId, 0);
  EXPECT_EQ(created.status, u"pending_payment"_s);
  // The same key asks for the same order again: nothing new is made.
  EXPECT_EQ(waitForTask(api.createIntentOrder(order)), created);

  const QList<DedicatedOrder> orders = waitForTask(api.listOrders());
  // The code was ordered in lower case without blanks, so this match shows that the lookup ignores
  // case and surrounding blanks.
  EXPECT_TRUE(hasPendingDedicatedOrder(orders, u" DEDI_TEAM_OVERSEAS_1M "_s));
  // The order was posted twice with one key and counts once; the other entry was in the store
  // already.
  EXPECT_EQ(orders.size(), 2);

  // Another key for a product with a request pending review: the store refuses it.
  try {
    waitForTask(api.createIntentOrder(DedicatedIntentOrder(u"key-2"_s, u"dedi_team_overseas_1m"_s).withTeamId(301)));
    ADD_FAILURE() << "no error";
  } catch (const MembershipApiException& e) {
    // The key differs from the first, so this is a conflict over the product and not a repeat. The
    // comparison covers the text, the missing code and the 409 together.
    EXPECT_EQ(e, MembershipApiException(u"该套餐已有待确认申请，请勿重复提交"_s, std::nullopt, 409));
  }
  EXPECT_EQ(waitForTask(api.listInstances()).size(), 1);
}

// The same client against a plain test server, for answers the simulator does not make.
class DedicatedStoreApiServiceServerTest : public ::testing::Test {
 protected:
  // No token is registered with this server, unlike with the simulator: a route answers as set,
  // and the test checks the header itself.
  DedicatedStoreApiServiceServerTest() {
    platform::testing::failTestOnUnexpectedRequests(server);
    credentials.signIn(kToken);
  }

  HttpsTestServer server;
  testing::MemoryCredentials credentials;
  DedicatedStoreApiService store{credentials.tokens,
                                 backendClientOptions(server.origin(), server.clientConfiguration())};
};

TEST_F(DedicatedStoreApiServiceServerTest, ListsInstances) {
  // The middle entry is a number, not an object, and is skipped without failing the list: three
  // entries give two instances, in their original order. "pending" reads as provisioning.
  server.route("GET", "/api/store/dedicated/instances", TestResponse::json(200, parseJson(R"({"instances": [
      {"region_scope": "overseas", "status": "active"}, 1, {"status": "pending"}]})")));
  const auto instances = waitForTask(store.listInstances());
  ASSERT_EQ(instances.size(), 2);
  EXPECT_TRUE(instances[0].isActive());
  EXPECT_TRUE(instances[1].isProvisioning());
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer " + kToken.toUtf8());
}

TEST_F(DedicatedStoreApiServiceServerTest, Failures) {
  struct Case {
    const char* name;
    TestResponse answer;
    QString message;  // a prefix for the layer's own texts
    // Optional to match the type statusCode() returns; each row here does expect a status, 200 for
    // the unreadable list included.
    std::optional<int> status;
  };
  const Case cases[] = {
      {"message of the answer", TestResponse::json(409, parseJson(R"({"message": "已存在", "code": "c"})")), "已存在",
       409},
      {"numeric message", TestResponse::json(400, parseJson(R"({"message": 12})")), "12", 400},
      {"text body", TestResponse::text(500, "oops"), "HTTP 500", 500},
      {"list answer", TestResponse::json(200, parseJson("[]")), "加载独享节点数据失败", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the same method and path again puts this row's answer in place of the last one.
    server.route("GET", "/api/store/dedicated/instances", c.answer);
    try {
      waitForTask(store.listInstances());
      ADD_FAILURE() << "no error";
    } catch (const MembershipApiException& e) {
      // A prefix check serves both kinds of row: the server's own message, and the "HTTP 500"
      // text, which may go on after the number.
      EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
      EXPECT_EQ(e.statusCode(), c.status);
      EXPECT_EQ(e.code(), std::nullopt);
    }
  }
  // Set against the "[]" row above: no body at all is an empty list, while a JSON list where an
  // object belongs is an error.
  server.route("GET", "/api/store/dedicated/instances", TestResponse::empty(200));
  EXPECT_TRUE(waitForTask(store.listInstances()).isEmpty());

  // The calls above are in the log, so it has to be emptied for the last check to speak about the
  // call without a credential alone.
  server.clearLog();
  credentials.signIn("   ");  // blanks count as no credential
  try {
    waitForTask(store.listInstances());
    ADD_FAILURE() << "no error";
  } catch (const MembershipApiException& e) {
    EXPECT_EQ(e, MembershipApiException(QStringLiteral("未登录")));
  }
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace brisvale
