// The order confirmation's main button, flow by flow, against the backend simulator's store
// over real HTTPS: the request sent, the team choice, the messages, a second press while one
// runs, a retry with a new key, and a shared plan that is never ordered.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <optional>

#include "../../services/account_api_test_support.h"
#include "completer.h"
#include "pages/plans/order_confirmation_actions.h"
#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/http/testing/gtest_support.h"
#include "qt_printers.h"
#include "services/backend_client_options.h"
#include "services/dedicated_store_api_service.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"

namespace brisvale {
namespace {

using devstack::DedicatedStoreArea;
using platform::Json;
using platform::waitForTask;
using testing::Completer;
using namespace Qt::Literals::StringLiterals;

// Presses the order confirmation's button through confirm() and checks both ends: the request
// bodies the simulator received and what the screen was told. The fixture's actions() wires the
// seams to fixture members, so snackBars, busyStates, closedWith and offeredTeams hold the outcome
// a test reads afterwards. Because confirm() is a coroutine, a test either waits for it with
// waitForTask or keeps the task and changes something while the press is under way. The tests run
// once in Chinese and once in English.
const QString kToken = u"store-token"_s;

DedicatedProduct product(QString code, QString type) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.dedicatedType = std::move(type);
  p.priceCents = 2999;
  p.durationDays = 30;
  return p;
}

// The dedicated type follows the kind, so the two cannot disagree. The region is passed on
// untouched, which lets a test hand in lower case, blanks or no region at all.
PurchaseFlowContext lineContext(PurchaseProductKind kind, QString code, std::optional<QString> region) {
  return {kind, std::nullopt, product(std::move(code), kind == PurchaseProductKind::team ? u"team"_s : u"personal"_s),
          std::move(region), DedicatedRegionGroup::international};
}

// The bool parameter selects the language. GoogleTest builds a new fixture for each test, so the
// simulator's requests and orders never carry over from one test to the next, though they do add
// up within one.
class OrderConfirmationActionsTest : public ::testing::TestWithParam<bool> {
 protected:
  // The same token goes to both sides: the simulator accepts it and the credentials supply it to
  // the store. A test that needs a signed-out user signs out afterwards.
  OrderConfirmationActionsTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    sim.state().acceptToken(kToken);
    credentials.signIn(kToken);
  }

  bool zh() const { return GetParam(); }

  // The caller owns the result, while `current` merely borrows it so that the changed callback can
  // ask for isSubmitting().
  std::unique_ptr<OrderConfirmationActions> actions(PurchaseFlowContext context, QList<DedicatedTeam> teams = {}) {
    OrderConfirmationActions::Seams seams;
    // The guard reads `shown` when it is called, not when it is made, so a test can close the page
    // in the middle of a request.
    seams.screen.shownGuard = [this] { return std::function<bool()>([this] { return shown; }); };
    // Records the busy state at each change notice. The null check covers a notice sent before
    // `current` is set, which would be recorded as false.
    seams.screen.changed = [this] { busyStates.append(current && current->isSubmitting()); };
    seams.screen.showSnackBar = [this](const QString& text) { snackBars.append(text); };
    // The return type is spelled out because the two branches make pointers to different classes
    // and the lambda could not deduce one type.
    seams.screen.localizations = [this]() -> std::shared_ptr<const AppLocalizations> {
      if (zh()) return std::make_shared<AppLocalizationsZh>();
      return std::make_shared<AppLocalizationsEn>();
    };
    seams.makeStore = [this]() -> std::unique_ptr<PlansStore> {
      return std::make_unique<DedicatedPlansStore>(std::make_unique<DedicatedStoreApiService>(
          credentials.tokens, backendClientOptions(sim.origin(), sim.clientConfiguration())));
    };
    // Keeps the teams offered and returns a task that stays open until the test completes
    // teamChoice, like a dialog waiting for its user.
    seams.chooseTeam = [this](QList<DedicatedTeam> offered) {
      offeredTeams = offered;
      return teamChoice.task();
    };
    seams.close = [this](bool result) { closedWith = result; };
    auto made = std::make_unique<OrderConfirmationActions>(std::move(context), std::move(teams), std::move(seams));
    current = made.get();
    return made;
  }

  // The bodies of the new orders asked for since the `from`th request.
  QList<Json> createBodies(qsizetype from = 0) const {
    QList<Json> bodies;
    for (qsizetype i = from; i < sim.requests().size(); ++i) {
      // Requests are told apart by method alone, so any POST counts as a new order and the others
      // are passed over.
      if (sim.requests()[i].method == "POST") bodies.append(platform::parseJson(sim.requests()[i].body));
    }
    return bodies;
  }

  QString text(const char16_t* zhText, const char16_t* enText) const {
    return QString::fromUtf16(zh() ? zhText : enText);
  }

  // Must stay declared before `area`, whose initializer calls sim.addArea(); members are
  // initialized in the order of their declaration.
  devstack::BackendSimulator sim;
  DedicatedStoreArea& area = sim.addArea(std::make_unique<DedicatedStoreArea>());
  testing::MemoryCredentials credentials;
  Completer<std::optional<DedicatedTeamSelection>> teamChoice;
  OrderConfirmationActions* current = nullptr;
  QList<DedicatedTeam> offeredTeams;
  QStringList snackBars;
  QList<bool> busyStates;
  // Empty means close was never called, which differs from a close with false.
  std::optional<bool> closedWith;
  bool shown = true;
};

TEST_P(OrderConfirmationActionsTest, PersonalLineSendsItsRegionNoteAndCloses) {
  auto a = actions(lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, u"sg"_s));
  waitForTask(a->confirm());
  const QList<Json> bodies = createBodies();
  ASSERT_EQ(bodies.size(), 1);
  // The region was given as "sg", so this also checks that the note carries it in upper case.
  EXPECT_EQ(bodies[0].value("note", ""), "region:SG");
  EXPECT_EQ(bodies[0].value("product_code", ""), "dedi_personal_overseas_1m");
  // A missing key falls back to the empty default and fails here as length 0 instead of 36.
  EXPECT_EQ(QString::fromStdString(bodies[0].value("idempotency_key", "")).size(), 36);
  EXPECT_FALSE(bodies[0].contains("team_id"));
  EXPECT_FALSE(bodies[0].contains("team_name"));
  EXPECT_EQ(closedWith, true);
  ASSERT_EQ(snackBars.size(), 1);
  // Compares the beginning alone, as the message goes on after the separator.
  EXPECT_TRUE(snackBars[0].startsWith(text(u"已提交 · ", u"Request submitted · "))) << snackBars[0].toStdString();
  EXPECT_TRUE(a->createdOrderId().has_value());
  // Exactly two change notices: one when the press begins and one when it has ended.
  EXPECT_EQ(busyStates, (QList<bool>{true, false}));
}

TEST_P(OrderConfirmationActionsTest, TeamLineAsksForItsTeam) {
  // Taken from the simulator's own data so that the existing team in the second case is one the
  // backend knows.
  const qint64 seededTeam = area.account(QString()).teams.at(0)["team_id"].get<qint64>();
  const struct {
    const char* name;
    QString product;  // one per case: a product with a pending request is refused
    QList<DedicatedTeam> teams;
    // An empty optional is a cancelled dialog and ends the press silently. A selection with id 0
    // and a blank name is an answer without content and brings up the message instead.
    std::optional<DedicatedTeamSelection> choice;
    std::optional<Json> teamId, teamName;  // none: not sent
    bool sent;
    QStringList messages;
  } cases[] = {
      {"a new team's name, trimmed",
       u"dedi_team_overseas_1m"_s,
       {},
       DedicatedTeamSelection{std::nullopt, u" Ops "_s},
       std::nullopt,
       Json("Ops"),
       true,
       {}},
      {"an existing team",
       u"dedi_team_overseas_3m"_s,
       {DedicatedTeam{seededTeam, u"运维小组"_s}},
       DedicatedTeamSelection{seededTeam, std::nullopt},
       Json(seededTeam),
       std::nullopt,
       true,
       {}},
      {"dialog cancelled: nothing at all",
       u"dedi_team_overseas_1m"_s,
       {},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false,
       {}},
      {"an empty choice",
       u"dedi_team_overseas_1m"_s,
       {},
       DedicatedTeamSelection{0, u"  "_s},
       std::nullopt,
       std::nullopt,
       false,
       {text(u"团队线路需填写团队名称或选择已有团队", u"Enter a team name or pick an existing team")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Marks where this case's requests begin, since the simulator's list keeps growing from case
    // to case.
    const qsizetype before = sim.requests().size();
    snackBars.clear();
    closedWith.reset();
    // The completer from the case before has already been answered, so each case needs a new one.
    teamChoice = {};
    auto a = actions(lineContext(PurchaseProductKind::team, c.product, u"JP"_s), c.teams);
    // Kept as a task and not waited for: the press cannot finish until the team choice is
    // completed below.
    QCoro::Task<void> pressing = a->confirm();
    // Gives the press a chance to reach the chooser, so that the offered teams can be checked
    // before the answer is given.
    QCoreApplication::processEvents();
    EXPECT_EQ(offeredTeams, c.teams);
    teamChoice.complete(c.choice);
    waitForTask(std::move(pressing));
    const QList<Json> bodies = createBodies(before);
    ASSERT_EQ(bodies.size(), c.sent ? 1 : 0);
    if (c.sent) {
      // A key that was not sent becomes an empty optional, so the comparison tells "not sent"
      // apart from "sent with another value".
      EXPECT_EQ(bodies[0].contains("team_id") ? std::optional<Json>(bodies[0]["team_id"]) : std::nullopt, c.teamId);
      EXPECT_EQ(bodies[0].contains("team_name") ? std::optional<Json>(bodies[0]["team_name"]) : std::nullopt,
                c.teamName);
      EXPECT_EQ(closedWith, true);
    } else {
      EXPECT_EQ(snackBars, c.messages);
      EXPECT_FALSE(closedWith);
      EXPECT_FALSE(a->isSubmitting());
    }
  }
}

TEST_P(OrderConfirmationActionsTest, ASecondPressWhileOneRunsSendsNothing) {
  auto a = actions(lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_3m"_s, u"SG"_s));
  QCoro::Task<void> first = a->confirm();
  // The busy flag is already set when confirm() hands back its task, before any event is
  // processed. The second press depends on that.
  EXPECT_TRUE(a->isSubmitting());
  waitForTask(a->confirm());  // returns at once
  // The first press must run to its end before the bodies are counted; otherwise the count could
  // be taken too early.
  waitForTask(std::move(first));
  EXPECT_EQ(createBodies().size(), 1);
}

TEST_P(OrderConfirmationActionsTest, FailuresKeepThePageAndARetrySendsANewKey) {
  auto a = actions(lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, u"SG"_s));
  // The fault hits the next order creation; the press after it goes through, as the second
  // confirm() shows.
  sim.failNext(QString::fromLatin1(DedicatedStoreArea::kOrderCreate), devstack::serverError(500));
  waitForTask(a->confirm());
  EXPECT_FALSE(closedWith);
  EXPECT_FALSE(a->isSubmitting());
  ASSERT_EQ(snackBars.size(), 1);
  EXPECT_TRUE(snackBars[0].startsWith(u"HTTP 500"_s)) << snackBars[0].toStdString();  // the store's text

  waitForTask(a->confirm());  // the same product again: created now
  EXPECT_EQ(closedWith, true);
  const QList<Json> bodies = createBodies();
  ASSERT_EQ(bodies.size(), 2);
  // The key belongs to a press and not to the page: the same actions object sends a different one
  // on the retry.
  EXPECT_NE(bodies[0]["idempotency_key"], bodies[1]["idempotency_key"]);

  // The product now has a request pending review: the simulator's 409 and its message.
  closedWith.reset();
  snackBars.clear();
  // A new actions object stands for a page opened again, while the simulator still holds the order
  // created by the retry.
  auto again = actions(lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, u"SG"_s));
  waitForTask(again->confirm());
  // The expected text is Chinese in the English run too, because the backend's message is shown as
  // it came.
  EXPECT_EQ(snackBars, QStringList{u"该套餐已有待确认申请，请勿重复提交"_s});
  EXPECT_FALSE(closedWith);
}

TEST_P(OrderConfirmationActionsTest, RefusalsBeforeAnyRequest) {
  PurchaseFlowContext shared;
  shared.kind = PurchaseProductKind::shared;
  // An empty plan is enough, since the refusal comes before any request is made.
  shared.publicPlan = PlanInfo{};
  const struct {
    const char* name;
    PurchaseFlowContext context;
    QString message;
  } cases[] = {
      {"shared plan: commerce is off here", shared,
       text(u"当前暂不支持此购买方式，请稍后再试。", u"This purchase option is not available right now.")},
      {"no region", lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, std::nullopt),
       text(u"选择地区后可继续下单", u"Pick a location, then continue to checkout")},
      {"blank region", lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, u"  "_s),
       text(u"选择地区后可继续下单", u"Pick a location, then continue to checkout")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    snackBars.clear();
    auto a = actions(c.context);
    waitForTask(a->confirm());
    EXPECT_EQ(snackBars, QStringList{c.message});
    EXPECT_FALSE(closedWith);
    EXPECT_FALSE(a->isSubmitting());
  }
  // Checked once after the loop, and for requests of any method, so it covers the three cases
  // together.
  EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_P(OrderConfirmationActionsTest, SignedOutFailsBeforeSending) {
  credentials.signOut();
  auto a = actions(lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, u"SG"_s));
  waitForTask(a->confirm());
  // Like the backend's message, this text is the same in both languages.
  EXPECT_EQ(snackBars, QStringList{u"未登录"_s});
  EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_P(OrderConfirmationActionsTest, APageClosedDuringTheRequestIsLeftAlone) {
  auto a = actions(lineContext(PurchaseProductKind::personal, u"dedi_personal_overseas_1m"_s, u"SG"_s));
  QCoro::Task<void> pressing = a->confirm();
  // Order matters: the press starts while the page is shown, and the page goes away before the
  // answer is handled. Setting this earlier would test a press on a closed page.
  shown = false;
  waitForTask(std::move(pressing));
  // The order may well have been created by now; what counts is that neither a message nor a close
  // reaches the page that is gone.
  EXPECT_TRUE(snackBars.isEmpty());
  EXPECT_FALSE(closedWith);
}

// The generator turns the parameter into the suffix "zh" or "en" of the test name, so a failure
// names its language.
INSTANTIATE_TEST_SUITE_P(Languages, OrderConfirmationActionsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "zh" : "en"; });

}  // namespace
}  // namespace brisvale
