// The pure views of the announcement and ticket screens: announcement pills, ticket cards and
// their time, and what the ticket detail shows.

#include <gtest/gtest.h>

#include "pages/support/announcement_list_view.h"
#include "pages/support/my_tickets_view.h"
#include "pages/support/ticket_detail_view.h"
#include "qt_printers.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// One row of the pill table. `labels` holds the expected texts in drawing order, and `name`
// becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct PillCase {
  const char* name;
  bool pinned;
  QString severity;
  QStringList labels;
};

class AnnouncementPillsTest : public ::testing::TestWithParam<PillCase> {};

TEST_P(AnnouncementPillsTest, PinFirstThenSeverity) {
  const PillCase& c = GetParam();
  AnnouncementItem item;
  item.pinned = c.pinned;
  item.severity = c.severity;
  QStringList labels;
  // Comparing the whole list of labels catches a missing, an extra and a swapped pill alike.
  for (const AnnouncementPillLook& pill : announcementPills(item)) labels.append(pill.label);
  EXPECT_EQ(labels, c.labels);
}

// The last two rows pin the fallback: an unknown severity gets the same pill as "info", and so
// does "Critical", because the match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(Announcements, AnnouncementPillsTest,
                         ::testing::Values(PillCase{"PinnedCritical", true, u"critical"_s, {u"置顶"_s, u"重要"_s}},
                                           PillCase{"Warning", false, u"warning"_s, {u"提醒"_s}},
                                           PillCase{"DefaultInfo", false, u"info"_s, {u"通知"_s}},
                                           PillCase{"UnknownSeverity", false, u"maintenance"_s, {u"通知"_s}},
                                           PillCase{"SeverityInOtherCase", false, u"Critical"_s, {u"通知"_s}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnnouncementPillsTest, ColoursCarryTheSeverity) {
  AnnouncementItem item;
  item.pinned = true;
  item.severity = u"critical"_s;
  const QList<AnnouncementPillLook> pills = announcementPills(item);
  // Fatal on purpose, since the next lines index into the list.
  ASSERT_EQ(pills.size(), 2);
  EXPECT_EQ(pills[0].colour, AppThemeTokens::accent());
  EXPECT_EQ(pills[1].colour, AppThemeTokens::error());
  item.severity = u"warning"_s;
  // The item is still pinned, so the pin takes index 0 and the severity pill stays at index 1.
  EXPECT_EQ(announcementPills(item)[1].colour, QColor::fromRgba(AppThemeTokens::kAmber));
}

// Local times of the tests are in Asia/Shanghai (UTC+8, the test's environment).
TEST(TicketTimeTest, LocalMonthDayAndTwoDigitTime) {
  // 01:05 UTC plus 8 hours is 09:05. Month and day carry no leading zero, hour and minute do.
  EXPECT_EQ(formatTicketTime(*platform::parseIso(u"2026-03-03T01:05:00Z")), u"3/3 09:05"_s);
  // 17:30:59 UTC is 01:30:59 on the next day, which also moves the month from 11 to 12. The
  // seconds are cut off, not rounded up to 01:31.
  EXPECT_EQ(formatTicketTime(*platform::parseIso(u"2026-11-30T17:30:59Z")), u"12/1 01:30"_s);
  // 16:00 UTC is exactly local midnight, shown as 00:00 of the following day and not as 24:00.
  EXPECT_EQ(formatTicketTime(*platform::parseIso(u"2026-12-09T16:00:00Z")), u"12/10 00:00"_s);
}

// The subject is left unset and must stay empty, with no substitute text. The category code is
// translated and joined to the time, while the status passes through as the raw code.
TEST(TicketCardViewTest, CategoryLabelAndTime) {
  SupportTicketSummary ticket;
  ticket.ticketNo = u"T-20260303-0001"_s;
  ticket.category = u"video_stuck"_s;
  ticket.status = u"waiting_user"_s;
  ticket.updatedAt = *platform::parseIso(u"2026-03-03T01:05:00Z");
  const TicketCardView view = ticketCardView(ticket);
  EXPECT_EQ(view.subject, QString());
  EXPECT_EQ(view.ticketNo, u"T-20260303-0001"_s);
  EXPECT_EQ(view.meta, u"视频卡顿 · 3/3 09:05"_s);
  EXPECT_EQ(view.status, u"waiting_user"_s);
}

// Builds a ticket in which only the status, the last error and the replies vary. Subject, number
// and category are fixed, so the checks on the header can rely on them.
SupportTicketDetail detailWith(const QString& status, std::optional<QString> lastError,
                               QList<SupportTicketReply> replies) {
  SupportTicketDetail detail;
  detail.subject = u"连接异常：timeout"_s;
  detail.ticketNo = u"T-1"_s;
  detail.category = u"connect_failed"_s;
  detail.status = status;
  detail.lastConnectError = std::move(lastError);
  detail.replies = std::move(replies);
  return detail;
}

TEST(TicketDetailViewTest, HeaderRepliesAndReplyBox) {
  const TicketDetailView view = ticketDetailView(
      detailWith(u"in_progress"_s, u"timeout"_s,
                 {SupportTicketReply{u"user"_s, u"连不上"_s}, SupportTicketReply{u"admin"_s, u"请换线路"_s},
                  SupportTicketReply{u"Admin"_s, u"大写"_s}, SupportTicketReply{}}));
  EXPECT_EQ(view.category, u"连接失败"_s);
  EXPECT_EQ(view.lastErrorLine, u"最近错误：timeout"_s);
  // Only the exact author "admin" counts as support. "Admin" and a reply with no author at all
  // both fall back to the user's side, and an empty body is kept as an empty row.
  const QList<TicketReplyView> expected{{u"我"_s, u"连不上"_s, false},
                                        {u"官方客服"_s, u"请换线路"_s, true},
                                        {u"我"_s, u"大写"_s, false},
                                        {u"我"_s, QString(), false}};
  EXPECT_EQ(view.replies, expected);
  EXPECT_TRUE(view.canReply);
}

TEST(TicketDetailViewTest, ClosedTicketAndNoError) {
  // Only "closed" takes the reply box away. A status the view has no rule for, here "archived",
  // still allows a reply.
  EXPECT_FALSE(ticketDetailView(detailWith(u"closed"_s, std::nullopt, {})).canReply);
  EXPECT_TRUE(ticketDetailView(detailWith(u"archived"_s, std::nullopt, {})).canReply);
  EXPECT_EQ(ticketDetailView(detailWith(u"open"_s, std::nullopt, {})).lastErrorLine, std::nullopt);
  // An empty error text counts as no error, so the prefix never stands alone with nothing after
  // it.
  EXPECT_EQ(ticketDetailView(detailWith(u"open"_s, QString(), {})).lastErrorLine, std::nullopt);
}

}  // namespace
}  // namespace brisvale
