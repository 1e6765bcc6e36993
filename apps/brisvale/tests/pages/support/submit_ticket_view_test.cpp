// The submit-ticket form's pure parts: applying a prefill, the context card and the request.

#include <gtest/gtest.h>

#include "pages/support/submit_ticket_view.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the form's logic on plain values, with no widget or container. The helper fixes version
// and device and leaves error, node and line to each case: an empty node id means no node at all,
// and then the line is ignored; an empty line id means a node whose raw data has no `line_id`. The
// prefills go through the same `SubmitTicketPrefill::from` as elsewhere, so its trimming and
// fallbacks are tested along with the form's functions.
SubmitTicketPrefill prefillOf(const std::optional<QString>& error, const QString& nodeId, const QString& lineId) {
  std::optional<NodeInfo> node;
  if (!nodeId.isEmpty()) {
    node = NodeInfo{};
    node->id = nodeId;
    if (!lineId.isEmpty()) node->raw = platform::Json{{"line_id", lineId.toStdString()}};
  }
  return SubmitTicketPrefill::from(error, node, u"windows-poc-full-20260626"_s, u"pc-1"_s);
}

TEST(TicketPrefillFillTest, TitleAndDescriptionFromTheError) {
  // The second argument is the description already in the form. It is empty here, so the text made
  // from the trimmed error is used.
  EXPECT_EQ(applyTicketPrefill(prefillOf(u" timeout "_s, {}, {}), QString()),
            (TicketFormFill{u"connect_failed"_s, u"连接异常：timeout"_s, u"最近连接错误：timeout"_s}));
  EXPECT_EQ(applyTicketPrefill(prefillOf(u"timeout"_s, {}, {}), u"我先写的"_s).description, u"我先写的"_s);
  // Spaces and a line break alone do not count as typed text and are replaced.
  EXPECT_EQ(applyTicketPrefill(prefillOf(u"timeout"_s, {}, {}), u"  \n"_s).description, u"最近连接错误：timeout"_s);
  // Without an error the title becomes the general one and the description stays empty.
  EXPECT_EQ(applyTicketPrefill(prefillOf(std::nullopt, {}, {}), QString()),
            (TicketFormFill{u"connect_failed"_s, u"连接异常反馈"_s, QString()}));
}

TEST(TicketContextLinesTest, OnlyWithANodeOrAnError) {
  EXPECT_EQ(ticketContextLines(std::nullopt), QStringList());
  // Version and device alone are not worth a card, so the result is empty although the prefill
  // exists.
  EXPECT_EQ(ticketContextLines(prefillOf(std::nullopt, {}, {})), QStringList());
  EXPECT_EQ(ticketContextLines(prefillOf(u"timeout"_s, u"hk-01"_s, u"L1"_s)),
            (QStringList{u"节点：hk-01"_s, u"线路：L1"_s, u"最近错误：timeout"_s,
                         u"版本：windows-poc-full-20260626 · windows"_s}));
  // A node without `line_id` shows its own id as the line, hence hk-01 twice; the error line is
  // left out.
  EXPECT_EQ(ticketContextLines(prefillOf(std::nullopt, u"hk-01"_s, {})),
            (QStringList{u"节点：hk-01"_s, u"线路：hk-01"_s, u"版本：windows-poc-full-20260626 · windows"_s}));
}

TEST(NewTicketRequestTest, TrimmedTextsAndTheWholeContext) {
  const CreateSupportTicketRequest request =
      newTicketRequest(prefillOf(u"timeout"_s, u"hk-01"_s, u"L1"_s), u"  标题 "_s, u"slow"_s, u"\n 描述 \n"_s);
  // Each context field is set, so one that the request fails to carry over breaks the comparison.
  CreateSupportTicketRequest expected;
  expected.subject = u"标题"_s;
  expected.category = u"slow"_s;
  expected.body = u"描述"_s;
  expected.appVersion = u"windows-poc-full-20260626"_s;
  expected.platform = u"windows"_s;
  expected.deviceId = u"pc-1"_s;
  expected.nodeId = u"hk-01"_s;
  expected.lineId = u"L1"_s;
  expected.lastConnectError = u"timeout"_s;
  EXPECT_EQ(request, expected);
  // A missing node or error becomes an empty string in the request.
  const CreateSupportTicketRequest bare = newTicketRequest(prefillOf(std::nullopt, {}, {}), {}, u"other"_s, {});
  EXPECT_EQ(bare.nodeId, QString());
  EXPECT_EQ(bare.lastConnectError, QString());
}

}  // namespace
}  // namespace brisvale
