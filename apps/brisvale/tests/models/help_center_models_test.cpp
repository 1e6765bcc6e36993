// The help-centre answers read into values: defaults, the strict "pinned" flag, lenient ids,
// the time rule, replying to closed tickets and the fixed body of a new ticket.

#include <gtest/gtest.h>

#include <functional>

#include "models/help_center_models.h"
#include "platform/core/lenient.h"
#include "platform/core/utc_time.h"

namespace brisvale {
namespace {

using platform::Json;
using namespace Qt::Literals::StringLiterals;

// Passed to the readers as the current time. It differs from the time written in the "full" row
// (02:30Z a day earlier), so an expected value shows whether the text or this fallback was used.
const platform::UtcTime kNow = *platform::parseIso(u"2026-06-26T08:00:00Z");

// All four entries survive, the bare string as a default item, so positions in the answer and in
// the list agree. Only JSON true pins an item: the text "true" and the number 1 both read as
// false. The title 7 becomes the text "7", and an absent or null severity becomes "info".
TEST(HelpCenterModelsTest, AnnouncementDefaultsAndStrictPinned) {
  const AnnouncementsPage page = AnnouncementsPage::fromJson(Json::parse(R"({"announcements": [
      {"id": 1, "title": "维护", "body": "周六", "severity": "warning", "pinned": true},
      {"title": "无等级", "pinned": "true"},
      {"title": 7, "pinned": 1, "severity": null},
      "not an object"
  ], "total": 4})"));
  // ASSERT rather than EXPECT, since the lines below index into the list and must not run on a
  // shorter one.
  ASSERT_EQ(page.announcements.size(), 4);
  EXPECT_EQ(page.announcements[0], (AnnouncementItem{u"维护"_s, u"周六"_s, u"warning"_s, true}));
  EXPECT_EQ(page.announcements[1], (AnnouncementItem{u"无等级"_s, {}, u"info"_s, false}));
  EXPECT_EQ(page.announcements[2], (AnnouncementItem{u"7"_s, {}, u"info"_s, false}));
  EXPECT_EQ(page.announcements[3], AnnouncementItem{});
  // An absent list and a null one both read as empty; a value of another type throws, as
  // ListMembersThatAreNoListsAreTypeErrors shows.
  EXPECT_TRUE(AnnouncementsPage::fromJson(Json::object()).announcements.isEmpty());
  EXPECT_TRUE(AnnouncementsPage::fromJson(Json{{"announcements", nullptr}}).announcements.isEmpty());
}

// One table row: a label for failure messages, the ticket as JSON text, and the value it must read
// into.
struct SummaryRow {
  const char* name;
  const char* json;
  SupportTicketSummary expected;
};

// Each row feeds one ticket through the reader with kNow as fallback time. The id "12" reads as
// 12, while "abc" and 3.5 both give 0, so a fraction is not cut down to 3. An absent, empty or
// unparsable time gives kNow, and the number 99 as ticket_no becomes "99".
TEST(HelpCenterModelsTest, TicketSummaryTable) {
  const platform::UtcTime updated = *platform::parseIso(u"2026-06-25T10:30:00+08:00");
  const SummaryRow rows[] = {
      {"full",
       R"({"id": 12, "ticket_no": "TK12", "subject": "慢", "category": "slow", "status": "resolved",
                   "updated_at": "2026-06-25T10:30:00+08:00", "priority": "high"})",
       {12, u"TK12"_s, u"慢"_s, u"slow"_s, u"resolved"_s, updated}},
      {"id as decimal text", R"({"id": "12"})", {12, {}, {}, u"other"_s, u"open"_s, kNow}},
      {"id not a number", R"({"id": "abc", "updated_at": "yesterday"})", {0, {}, {}, u"other"_s, u"open"_s, kNow}},
      {"id with a fraction", R"({"id": 3.5, "updated_at": ""})", {0, {}, {}, u"other"_s, u"open"_s, kNow}},
      {"nulls take defaults",
       R"({"status": null, "category": null, "ticket_no": 99})",
       {0, u"99"_s, {}, u"other"_s, u"open"_s, kNow}},
  };
  for (const SummaryRow& row : rows) {
    // Names the row in a failure message; EXPECT below then lets the remaining rows run.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SupportTicketSummary::fromJson(Json::parse(row.json), kNow), row.expected);
  }
}

// The ticket's own members sit under "ticket", while "replies" stands beside it. A reply without
// author_role counts as the user's, and the bare 3 still takes a place as a default reply. A
// resolved ticket can still be answered.
TEST(HelpCenterModelsTest, TicketDetailRepliesAndReplyRule) {
  const SupportTicketDetail detail = SupportTicketDetail::fromJson(Json::parse(R"({
      "ticket": {"id": 5, "ticket_no": "TK5", "subject": "断线", "category": "disconnect", "status": "resolved",
                 "last_connect_error": "超时", "closed_at": null},
      "replies": [{"author_role": "agent", "body": "已处理", "id": 1}, {"body": "谢谢"}, 3]})"));
  EXPECT_EQ(detail.ticketNo, u"TK5"_s);
  EXPECT_EQ(detail.category, u"disconnect"_s);
  EXPECT_EQ(detail.lastConnectError, u"超时"_s);
  ASSERT_EQ(detail.replies.size(), 3);
  EXPECT_EQ(detail.replies[0], (SupportTicketReply{u"agent"_s, u"已处理"_s}));
  EXPECT_EQ(detail.replies[1], (SupportTicketReply{u"user"_s, u"谢谢"_s}));
  EXPECT_EQ(detail.replies[2], SupportTicketReply{});
  EXPECT_TRUE(detail.userCanReply());

  const SupportTicketDetail closed = SupportTicketDetail::fromJson(Json::parse(R"({"ticket": {"status": "closed"}})"));
  EXPECT_FALSE(closed.userCanReply());
  EXPECT_TRUE(closed.replies.isEmpty());
  // An error text that the answer leaves out stays unset rather than becoming an empty string.
  EXPECT_FALSE(closed.lastConnectError.has_value());
  // only exactly "closed" ends the conversation
  EXPECT_TRUE(SupportTicketDetail::fromJson(Json::parse(R"({"ticket": {"status": "Closed"}})")).userCanReply());
  // a ticket member that is no object reads as an empty one
  EXPECT_EQ(SupportTicketDetail::fromJson(Json::parse(R"({"ticket": "x"})")), SupportTicketDetail{});
}

// The lambdas delay each read until EXPECT_THROW runs it. In the last one "ticket" is a valid
// object, so the type error can come only from "replies".
TEST(HelpCenterModelsTest, ListMembersThatAreNoListsAreTypeErrors) {
  const std::function<void()> reads[] = {
      [] {
        (void)AnnouncementsPage::fromJson(Json{{"announcements", Json::object()}});
      },
      [] {
        (void)SupportTicketsPage::fromJson(Json{{"tickets", "none"}}, kNow);
      },
      [] {
        (void)SupportTicketDetail::fromJson(Json{{"ticket", Json::object()}, {"replies", 3}});
      },
  };
  for (const auto& read : reads) EXPECT_THROW(read(), platform::JsonTypeError);
}

// Node id and last connect error are left unset and must appear as null, while the line id is set
// to an empty text and must stay "". Comparing the dumped text rather than a tree makes key order
// part of the test.
TEST(HelpCenterModelsTest, CreateRequestSendsAllNineKeysInOrder) {
  CreateSupportTicketRequest request;
  request.subject = u"连不上"_s;
  request.category = u"connect_failed"_s;
  request.body = u"一直超时"_s;
  request.appVersion = u"windows-poc-full-20260626"_s;
  request.platform = u"windows"_s;
  request.deviceId = u"dev-1"_s;
  request.lineId = u""_s;
  EXPECT_EQ(
      request.toJson().dump(),
      R"({"subject":"连不上","category":"connect_failed","body":"一直超时","app_version":"windows-poc-full-20260626",)"
      R"("platform":"windows","device_id":"dev-1","node_id":null,"line_id":"","last_connect_error":null})");
}

}  // namespace
}  // namespace brisvale
