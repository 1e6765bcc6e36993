// The help-centre client against the backend simulator over real HTTPS: the five calls, the
// credential rule, how each kind of error answer arrives in HelpCenterApiException, and the
// answers of the wrong shape.

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "account_api_test_support.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "services/backend_client_options.h"
#include "services/help_center_api_service.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/support_area.h"

namespace brisvale {
namespace {

using devstack::SupportArea;
using platform::Json;
using platform::waitForTask;
using platform::testing::TestResponse;
using namespace Qt::Literals::StringLiterals;

// Runs HelpCenterApiService against a BackendSimulator with one SupportArea attached, and checks
// both what the client returns or throws and what the simulator recorded. Each test works on its
// own fixture, so stored credential, tickets, queued faults and request log do not carry over
// between tests. Signing in is left to the tests, since announcements have to work without it.
// Faults queued with failNext are used up by later calls to the same endpoint, so the order of
// queuing and calling matters, and the table test clears what is left before each row.
constexpr qint64 kSeededTicket = 101;

// Sets every field the client sends except the node, which is how the round trip comes to see
// node_id as null. That test compares the whole body byte for byte, so a changed constant here
// must be changed there too.
CreateSupportTicketRequest ticketRequest(const QString& subject, const QString& body) {
  CreateSupportTicketRequest request;
  request.subject = subject;
  request.category = u"slow"_s;
  request.body = body;
  request.appVersion = u"windows-poc-full-20260626"_s;
  request.platform = u"windows"_s;
  request.deviceId = u"pc-1"_s;
  request.lineId = u"hk"_s;
  request.lastConnectError = u"连接超时"_s;
  return request;
}

class HelpCenterApiSimulatorTest : public ::testing::Test {
 public:  // the rows of the tables arrange through it
  // The simulator takes ownership of the area through the unique_ptr; support only borrows it and
  // stays valid as long as sim does. "good-token" is the one token registered here, so a
  // credential such as "forged" is answered with 401.
  HelpCenterApiSimulatorTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    support = &sim.addArea(std::make_unique<SupportArea>());
    sim.state().acceptToken(u"good-token"_s);
  }

  void signIn() { credentials.signIn(u"good-token"_s); }

  // Declaration order matters: api is initialised from sim and credentials, so both must come
  // before it, and they are destroyed after it.
  devstack::BackendSimulator sim;
  SupportArea* support = nullptr;
  testing::MemoryCredentials credentials;
  HelpCenterApiService api{credentials.tokens, backendClientOptions(sim.origin(), sim.clientConfiguration())};
};

// No sign-in happens in this test, so the call has to succeed with nothing stored and must send no
// Authorization header.
TEST_F(HelpCenterApiSimulatorTest, AnnouncementsNeedNoCredentialAndAskForTheFirstPage) {
  const AnnouncementsPage page = waitForTask(api.fetchAnnouncements());
  ASSERT_EQ(page.announcements.size(), 2);
  EXPECT_EQ(page.announcements[0].severity, u"warning"_s);
  EXPECT_TRUE(page.announcements[0].pinned);
  EXPECT_FALSE(page.announcements[1].pinned);
  const auto& request = sim.requests().last();
  EXPECT_EQ(request.target, "/api/announcements?limit=20&offset=0");
  EXPECT_FALSE(request.header("Authorization").has_value());
  EXPECT_FALSE(request.header("X-App-Build").has_value());
  EXPECT_EQ(request.header("Content-Type"), "application/json");
}

// Follows one ticket from creation to closing. Each step uses the id the simulator gave out in the
// first one, so the steps cannot be reordered.
TEST_F(HelpCenterApiSimulatorTest, TicketRoundTrip) {
  signIn();
  // A ticket created within the cool-down of an earlier one is refused with 429, so the creation
  // below starts from a cleared cool-down.
  support->resetTicketCooldown();
  const SupportTicketSummary created =
      waitForTask(api.createTicket(ticketRequest(u"网页打不开"_s, u"打开任何网站都超时"_s)));
  // An id above 101 shows that the answer describes a new ticket and not the seeded one.
  EXPECT_GT(created.id, kSeededTicket);
  EXPECT_EQ(created.status, u"open"_s);
  EXPECT_EQ(created.category, u"slow"_s);
  EXPECT_FALSE(created.ticketNo.isEmpty());
  // the body as sent: nine keys in order, the missing node as null
  EXPECT_EQ(sim.requests().last().body,
            QByteArray(R"({"subject":"网页打不开","category":"slow","body":"打开任何网站都超时",)"
                       R"("app_version":"windows-poc-full-20260626","platform":"windows","device_id":"pc-1",)"
                       R"("node_id":null,"line_id":"hk","last_connect_error":"连接超时"})"));
  EXPECT_EQ(sim.requests().last().header("Authorization"), "Bearer good-token");

  const SupportTicketsPage mine = waitForTask(api.fetchMyTickets());
  EXPECT_EQ(sim.requests().last().target, "/api/support/tickets?limit=20&offset=0");
  // The seeded ticket and the one just created.
  ASSERT_EQ(mine.tickets.size(), 2);
  EXPECT_EQ(mine.tickets[0].id, created.id);  // newest first

  // The text comes first and the ticket id second; only the text travels in the body, the id goes
  // into the path.
  const SupportTicketReply reply = waitForTask(api.replyTicket(u"换了线路还是不行"_s, created.id));
  EXPECT_EQ(sim.requests().last().target, "/api/support/tickets/" + QByteArray::number(created.id) + "/replies");
  EXPECT_EQ(sim.requests().last().body, QByteArray(R"({"body":"换了线路还是不行"})"));
  EXPECT_EQ(reply, (SupportTicketReply{u"user"_s, u"换了线路还是不行"_s}));

  // The third argument becomes the ticket's status. A resolved ticket still takes replies, a
  // closed one does not, and the two userCanReply checks pin that difference.
  support->addAgentReply(created.id, u"已修复"_s, u"resolved"_s);
  const SupportTicketDetail detail = waitForTask(api.fetchTicketDetail(created.id));
  EXPECT_EQ(detail.subject, u"网页打不开"_s);
  EXPECT_EQ(detail.lastConnectError, u"连接超时"_s);
  // One entry exists from the creation itself; the user's reply and the agent's reply make three,
  // which puts the agent's at index 2.
  ASSERT_EQ(detail.replies.size(), 3);
  EXPECT_EQ(detail.replies[2], (SupportTicketReply{u"admin"_s, u"已修复"_s}));
  EXPECT_TRUE(detail.userCanReply());

  support->addAgentReply(created.id, u"工单关闭"_s, u"closed"_s);
  EXPECT_FALSE(waitForTask(api.fetchTicketDetail(created.id)).userCanReply());
}

TEST_F(HelpCenterApiSimulatorTest, NoCredentialFailsTheTicketCallsBeforeSending) {
  // The lambdas capture nothing and take the client as a parameter, so no coroutine depends on a
  // closure staying alive.
  const std::function<QCoro::Task<void>(HelpCenterApiService&)> calls[] = {
      [](HelpCenterApiService& a) -> QCoro::Task<void> { co_await a.fetchMyTickets(); },
      [](HelpCenterApiService& a) -> QCoro::Task<void> { co_await a.fetchTicketDetail(kSeededTicket); },
      [](HelpCenterApiService& a) -> QCoro::Task<void> { co_await a.replyTicket(u"hi"_s, kSeededTicket); },
      [](HelpCenterApiService& a) -> QCoro::Task<void> {
        // As a local in the coroutine frame the request lives until the awaited call has finished,
        // however createTicket takes it.
        const CreateSupportTicketRequest request = ticketRequest(u"a"_s, u"b"_s);
        co_await a.createTicket(request);
      },
  };
  credentials.signIn(u"   "_s);  // a blank credential counts as none
  for (const auto& call : calls) {
    try {
      waitForTask(call(api));
      ADD_FAILURE() << "no error";
    } catch (const HelpCenterApiException& error) {
      EXPECT_EQ(error, HelpCenterApiException::missingCredential());
      EXPECT_EQ(error.message(), u"请先登录"_s);
      EXPECT_EQ(error.code(), u"err_auth_required"_s);
      // No HTTP answer was involved, so there is no status to report.
      EXPECT_EQ(error.statusCode(), std::nullopt);
    }
  }
  // The empty log is what proves that all four calls failed before anything was sent.
  EXPECT_TRUE(sim.requests().isEmpty());
}

// One failing call and the exception it must produce. The row's arrange step runs after the common
// reset, so it only states what differs from a signed-in user with an open ticket.
struct ErrorRow {
  const char* name;
  std::function<void(HelpCenterApiSimulatorTest&)> arrange;
  std::function<QCoro::Task<void>(HelpCenterApiService&)> call;
  std::optional<QString> message;  // absent: the transport's own, not empty
  // Absent means the exception must carry no code, unlike message, where absent only relaxes the
  // check. The same strict reading holds for status and retryAfter.
  std::optional<QString> code;
  std::optional<int> status;
  std::optional<qint64> retryAfter;
};

// Serves both as the call under test and as the arrange step of the cool-down row, where a first
// ticket must succeed so that the second is refused.
QCoro::Task<void> createOne(HelpCenterApiService& api) {
  const CreateSupportTicketRequest request = ticketRequest(u"视频卡顿"_s, u"看视频一直卡"_s);
  co_await api.createTicket(request);
}

// An answer's code and retry_after count only when it also has error text: the 500 row sends a
// code and a retry_after of 5, yet both must be missing from the exception.
TEST_F(HelpCenterApiSimulatorTest, ErrorMappingTable) {
  const auto reply = [](QString text) {
    // The text lives in the closure, not in the coroutine frame, so the closure must outlive the
    // task. It does, because the row keeps it in call until waitForTask returns.
    return [text](HelpCenterApiService& a) -> QCoro::Task<void> { co_await a.replyTicket(text, kSeededTicket); };
  };
  const auto mine = [](HelpCenterApiService& a) -> QCoro::Task<void> { co_await a.fetchMyTickets(); };
  const ErrorRow rows[] = {
      {"rate limited with retry_after as text",
       [](auto& t) {
         // The wait is sent as the text "30" and must arrive as the number 30.
         t.sim.failNext(QString::fromLatin1(SupportArea::kTicketCreate),
                        devstack::accountError(429, u"err_support_ticket_rate_limited"_s, u"提交过于频繁"_s,
                                               Json{{"retry_after", "30"}}));
       },
       createOne, u"提交过于频繁"_s, u"err_support_ticket_rate_limited"_s, 429, 30},
      {"second ticket within the cool-down", [](auto& t) { waitForTask(createOne(t.api)); }, createOne,
       u"提交过于频繁，请稍后再试"_s, u"err_support_ticket_rate_limited"_s, 429, SupportArea::kTicketCooldownSeconds},
      {"reply to a closed ticket", [](auto& t) { t.support->ticket(kSeededTicket)->status = u"closed"_s; },
       reply(u"还在吗"_s), u"工单已关闭，无法回复"_s, u"err_ticket_closed"_s, 409, std::nullopt},
      {"link in a reply", [](auto&) {}, reply(u"看 https://evil.example"_s), u"内容不能包含链接"_s,
       u"err_help_center_url_forbidden"_s, 400, std::nullopt},
      {"markup in a reply", [](auto&) {}, reply(u"<b>急</b>"_s), u"内容不能包含HTML"_s,
       u"err_help_center_html_forbidden"_s, 400, std::nullopt},
      {"unknown ticket",
       [](auto& t) {
         // Routed on the server itself for this one path. The body is plain text, so only the
         // status 404 can be carried over.
         t.sim.server().route("GET", "/api/support/tickets/424242", TestResponse::text(404, "not found"));
       },
       [](HelpCenterApiService& a) -> QCoro::Task<void> { co_await a.fetchTicketDetail(424242); }, std::nullopt,
       std::nullopt, 404, std::nullopt},
      {"credential the backend refuses: reported only", [](auto& t) { t.credentials.signIn(u"forged"_s); }, mine,
       u"登录已失效"_s, u"err_invalid_token"_s, 401, std::nullopt},
      {"code without error text",
       [](auto& t) {
         t.sim.failNext(QString::fromLatin1(SupportArea::kTickets),
                        TestResponse::json(500, Json{{"code", "err_ticket_closed"}, {"retry_after", 5}}));
       },
       mine, std::nullopt, std::nullopt, 500, std::nullopt},
      {"plain-text 503",
       [](auto& t) { t.sim.failNext(QString::fromLatin1(SupportArea::kTickets), devstack::serverError(503)); }, mine,
       std::nullopt, std::nullopt, 503, std::nullopt},
      {"connection dropped",
       [](auto& t) { t.sim.failNext(QString::fromLatin1(SupportArea::kTickets), devstack::closeWithoutAnswer(), 2); },
       mine, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Undoes what earlier rows left behind: unused faults, a running cool-down, a closed ticket
    // and the forged credential. It has to come before arrange, or it would wipe out the row's own
    // setup.
    sim.clearFaults();
    support->resetTicketCooldown();
    support->ticket(kSeededTicket)->status = u"waiting_user"_s;
    credentials.signIn(u"good-token"_s);
    row.arrange(*this);
    try {
      waitForTask(row.call(api));
      ADD_FAILURE() << "no error";
    } catch (const HelpCenterApiException& error) {
      if (row.message) {
        EXPECT_EQ(error.message(), *row.message);
      } else {
        EXPECT_FALSE(error.message().isEmpty());
      }
      EXPECT_EQ(error.code(), row.code);
      EXPECT_EQ(error.statusCode(), row.status);
      EXPECT_EQ(error.retryAfter(), row.retryAfter);
    }
  }
  // a 401 leaves the credential where it was
  EXPECT_EQ(credentials.stored(), u"good-token"_s);
}

// These answers have status 200, so the failure lies in reading them and surfaces as JsonTypeError
// instead of HelpCenterApiException.
TEST_F(HelpCenterApiSimulatorTest, AnswersOfTheWrongShapeAreTypeErrors) {
  signIn();
  const char* announcements = SupportArea::kAnnouncements;
  const char* tickets = SupportArea::kTickets;
  const char* detail = SupportArea::kTicketDetail;
  const struct {
    const char* endpoint;
    TestResponse answer;
  } rows[] = {
      {announcements, TestResponse::json(200, Json{{"announcements", Json::object()}})},
      {announcements, TestResponse::json(200, Json::array({1, 2}))},
      {announcements, devstack::malformedJson()},
      {tickets, TestResponse::json(200, Json{{"tickets", "none"}})},
      {detail, TestResponse::json(200, Json{{"ticket", Json::object()}, {"replies", 7}})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.endpoint);
    // All five answers are queued before the first call. Each endpoint uses its own in order, so
    // the three announcement rows meet the three fetchAnnouncements calls below, one each.
    sim.failNext(QString::fromLatin1(row.endpoint), row.answer);
  }
  EXPECT_THROW(waitForTask(api.fetchAnnouncements()), platform::JsonTypeError);
  EXPECT_THROW(waitForTask(api.fetchAnnouncements()), platform::JsonTypeError);
  EXPECT_THROW(waitForTask(api.fetchAnnouncements()), platform::JsonTypeError);
  EXPECT_THROW(waitForTask(api.fetchMyTickets()), platform::JsonTypeError);
  EXPECT_THROW(waitForTask(api.fetchTicketDetail(kSeededTicket)), platform::JsonTypeError);
  // an empty answer reads as an empty object
  sim.failNext(QString::fromLatin1(announcements), TestResponse::empty(200));
  // This also needs the three earlier announcement faults to be used up, or the call would meet
  // one of them and throw.
  EXPECT_TRUE(waitForTask(api.fetchAnnouncements()).announcements.isEmpty());
}

}  // namespace
}  // namespace brisvale
