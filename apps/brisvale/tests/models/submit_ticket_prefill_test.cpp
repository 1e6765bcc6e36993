/*
 * Checks how a new support ticket is filled in from the last connection error, the current node,
 * the app version and the device id. Each table row supplies an error and a node, either of which
 * may be absent, and lists the texts expected from SubmitTicketPrefill::from. Category, platform,
 * version and device are the same for every row, so they are checked against fixed values in the
 * loop.
 */
#include "models/submit_ticket_prefill.h"

#include <gtest/gtest.h>

#include <vector>

#include "qt_printers.h"

namespace brisvale {
namespace {

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

// Sets only the id and the raw JSON, since the line id is looked up in the raw part.
NodeInfo nodeWithRaw(const char* id, platform::Json raw) {
  NodeInfo node;
  node.id = t(id);
  node.raw = std::move(raw);
  return node;
}

TEST(SubmitTicketPrefillTest, TheContextOfANewTicket) {
  struct Case {
    const char* what;
    std::optional<QString> lastError;
    std::optional<NodeInfo> node;
    const char* subject;
    const char* error;
    const char* nodeId;
    const char* lineId;
  };
  // A missing or blank line_id falls back to the node id, and the number 7 becomes the text "7".
  const std::vector<Case> cases = {
      {"nothing known", std::nullopt, std::nullopt, "连接异常反馈", "", "", ""},
      {"a blank error", t("   "), std::nullopt, "连接异常反馈", "", "", ""},
      {"an error, trimmed", t(" timeout "), std::nullopt, "连接异常：timeout", "timeout", "", ""},
      {"a node without a line id", std::nullopt, nodeWithRaw("hk-01", platform::Json::object()), "连接异常反馈", "",
       "hk-01", "hk-01"},
      {"a line id as text", std::nullopt, nodeWithRaw("hk-01", {{"line_id", "hk"}}), "连接异常反馈", "", "hk-01", "hk"},
      {"a numeric line id", std::nullopt, nodeWithRaw("hk-01", {{"line_id", 7}}), "连接异常反馈", "", "hk-01", "7"},
      {"a null or blank line id names no line", std::nullopt, nodeWithRaw("hk-01", {{"line_id", " "}}), "连接异常反馈",
       "", "hk-01", "hk-01"},
  };
  for (const Case& c : cases) {
    const SubmitTicketPrefill prefill = SubmitTicketPrefill::from(c.lastError, c.node, t("1.2.3"), t("device-1"));
    EXPECT_EQ(prefill.subject, t(c.subject)) << c.what;
    EXPECT_EQ(prefill.lastConnectError, t(c.error)) << c.what;
    EXPECT_EQ(prefill.nodeId, t(c.nodeId)) << c.what;
    EXPECT_EQ(prefill.lineId, t(c.lineId)) << c.what;
    EXPECT_EQ(prefill.category, t("connect_failed")) << c.what;
    EXPECT_EQ(prefill.platform, t("windows")) << c.what;
    EXPECT_EQ(prefill.appVersion, t("1.2.3")) << c.what;
    EXPECT_EQ(prefill.deviceId, t("device-1")) << c.what;
  }
}

}  // namespace
}  // namespace brisvale
