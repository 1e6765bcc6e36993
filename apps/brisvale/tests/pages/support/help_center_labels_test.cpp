// The help-centre vocabulary: error texts by server code, category and status labels, and the
// status pill. Codes are compared exactly.

#include <gtest/gtest.h>

#include "pages/support/help_center_labels.h"
#include "qt_printers.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the functions that turn help-centre codes into texts and pill colours, mostly through
// tables of input and expected result. Known codes have fixed Chinese texts, and the fallback
// differs by kind: an error shows the server's message, a category becomes 其他 and a status shows
// its raw code.
struct ErrorCase {
  const char* name;
  std::optional<QString> code;
  std::optional<qint64> retryAfter;
  QString expected;
};

class HelpCenterErrorMessageTest : public ::testing::TestWithParam<ErrorCase> {};

// The server message and the status 400 are the same in every case, so differences in the result
// come from the code and the retry time alone.
TEST_P(HelpCenterErrorMessageTest, ReadsTheServerCodeFirst) {
  const ErrorCase& c = GetParam();
  const HelpCenterApiException error(u"服务器的说明"_s, c.code, 400, c.retryAfter);
  EXPECT_EQ(helpCenterApiErrorMessage(error), c.expected);
}

// A retry time of 45 is written into the text, while 0 and a missing value both give the wording
// without a number. The upper-case code matches nothing and falls back to the server's message.
INSTANTIATE_TEST_SUITE_P(
    Codes, HelpCenterErrorMessageTest,
    ::testing::Values(
        ErrorCase{"RateLimitWithSeconds", u"err_support_ticket_rate_limited"_s, 45, u"提交过于频繁，请 45 秒后再试"_s},
        ErrorCase{"RateLimitWithZero", u"err_support_ticket_rate_limited"_s, 0, u"提交过于频繁，请稍后再试"_s},
        ErrorCase{"RateLimitWithout", u"err_support_ticket_rate_limited"_s, std::nullopt,
                  u"提交过于频繁，请稍后再试"_s},
        ErrorCase{"Closed", u"err_ticket_closed"_s, std::nullopt, u"工单已关闭，无法继续回复"_s},
        ErrorCase{"Link", u"err_help_center_url_forbidden"_s, std::nullopt, u"内容不能包含网址"_s},
        ErrorCase{"Markup", u"err_help_center_html_forbidden"_s, std::nullopt, u"内容不能包含 HTML 标签"_s},
        ErrorCase{"SignIn", u"err_auth_required"_s, std::nullopt, u"请先登录"_s},
        ErrorCase{"OtherCode", u"err_invalid_request"_s, std::nullopt, u"服务器的说明"_s},
        ErrorCase{"CodeInOtherCase", u"ERR_TICKET_CLOSED"_s, std::nullopt, u"服务器的说明"_s},
        ErrorCase{"NoCode", std::nullopt, std::nullopt, u"服务器的说明"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// An error made by the client itself must read the same as the server's err_auth_required.
TEST(HelpCenterLabelsTest, TheClientsOwnMissingCredentialReadsSignInFirst) {
  EXPECT_EQ(helpCenterApiErrorMessage(HelpCenterApiException::missingCredential()), u"请先登录"_s);
}

TEST(HelpCenterLabelsTest, CategoriesInFormOrderWithTheirLabels) {
  const QStringList expected{u"connect_failed"_s, u"slow"_s,    u"webpage_failed"_s, u"video_stuck"_s,
                             u"disconnect"_s,     u"account"_s, u"billing"_s,        u"other"_s};
  EXPECT_EQ(ticketCategories(), expected);
  const QStringList labels{u"连接失败"_s, u"速度慢"_s,   u"网页打不开"_s, u"视频卡顿"_s,
                           u"频繁断开"_s, u"账户问题"_s, u"会员/计费"_s,  u"其他"_s};
  // Pairs the two lists by index, so a new category needs its label at the same position in both.
  for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(ticketCategoryLabel(expected[i]), labels[i]);
  EXPECT_EQ(ticketCategoryLabel(u"refund"_s), u"其他"_s);
  EXPECT_EQ(ticketCategoryLabel(u"Slow"_s), u"其他"_s);
  EXPECT_EQ(ticketCategoryLabel(QString()), u"其他"_s);
}

// One status with its expected label; muted selects the muted text colour for the pill, otherwise
// the accent colour is expected.
struct StatusCase {
  QString status;
  QString label;
  bool muted;
};

class TicketStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(TicketStatusTest, LabelAndPill) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(ticketStatusLabel(c.status), c.label);
  const TicketStatusPillLook pill = ticketStatusPill(c.status);
  EXPECT_EQ(pill.label, c.label);
  EXPECT_EQ(pill.colour, c.muted ? AppThemeTokens::mutedText() : AppThemeTokens::accent());
}

// Only the exact code "closed" is muted. "Closed" counts as unknown, so it keeps its own spelling
// as the label and gets the accent colour, just like "escalated".
INSTANTIATE_TEST_SUITE_P(
    Statuses, TicketStatusTest,
    ::testing::Values(StatusCase{u"open"_s, u"待处理"_s, false}, StatusCase{u"in_progress"_s, u"处理中"_s, false},
                      StatusCase{u"waiting_user"_s, u"等待您回复"_s, false},
                      StatusCase{u"resolved"_s, u"已解决"_s, false}, StatusCase{u"closed"_s, u"已关闭"_s, true},
                      StatusCase{u"Closed"_s, u"Closed"_s, false}, StatusCase{u"escalated"_s, u"escalated"_s, false}));

}  // namespace
}  // namespace brisvale
