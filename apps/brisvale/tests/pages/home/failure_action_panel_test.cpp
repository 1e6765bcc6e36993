/*
 * Checks the panel offered after a failed connection. failureActionPanelViewFor decides from the
 * state whether the panel is visible, which title it has and whether the tunnel still runs; the
 * widget then builds its buttons from that view and runs the callbacks it was given. The button
 * test clicks through both variants and counts the runs in one shared map.
 */
#include "pages/home/failure_action_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "home_test_support.h"
#include "widget_finder.h"

namespace brisvale {
namespace {

using testing::Phase;
using testing::StateSpec;
using testing::t;

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

TEST(FailureActionPanelTest, VariantsByState) {
  struct Case {
    const char* what;
    StateSpec state;
    bool visible;
    bool tunnel;
    const char* title;
  };
  // Idle shows the panel only while an error is kept, and the title is filled in even when the
  // panel is not visible. A running tunnel changes the title, because the check failed and not the
  // connection itself.
  const std::vector<Case> cases = {
      {"idle without an error", {.phase = Phase::idle}, false, false, "Connection failed"},
      {"idle with a kept error", {.phase = Phase::idle, .lastError = "连接失败"}, true, false, "Connection failed"},
      {"failed", {.phase = Phase::failed, .lastError = "x"}, true, false, "Connection failed"},
      {"failed, tunnel up",
       {.phase = Phase::failed, .failedButTunnelRunning = true},
       true,
       true,
       "Connection check did not pass"},
  };
  for (const Case& c : cases) {
    const FailureActionPanelView view = failureActionPanelViewFor(en, testing::stateOf(c.state));
    EXPECT_EQ(view.visible, c.visible) << c.what;
    EXPECT_EQ(view.tunnelActive, c.tunnel) << c.what;
    EXPECT_EQ(view.title, t(c.title)) << c.what;
  }
  // A failed state without a message or error still gets the generic line, so the panel's text is
  // not left blank.
  EXPECT_EQ(failureActionPanelViewFor(zh, testing::stateOf({.phase = Phase::failed})).text,
            t("当前线路连接失败，可尝试切换线路"));
}

TEST(FailureActionPanelTest, EachButtonRunsItsOwnActionOnce) {
  std::map<QString, int> runs;
  // Makes a callback that counts under its name. The map is captured by reference and is declared
  // before the panels, so it outlives them; the name is copied as a pointer to a string literal,
  // which lives for the whole program.
  auto count = [&runs](const char* name) { return [&runs, name] { ++runs[QString::fromLatin1(name)]; }; };
  // Filled by position, so this order has to follow the fields of FailureActionPanelActions.
  FailureActionPanelActions actions{count("retry"),
                                    count("switchLine"),
                                    count("submitTicket"),
                                    count("copyLog"),
                                    count("exportDiagnostics"),
                                    count("disconnect"),
                                    count("disconnectAndRetry")};
  // With the tunnel up the plain retry is replaced by disconnect and by disconnectAndRetry, which
  // gives six buttons to click.
  const VpnUiState tunnelUp = testing::stateOf({.phase = Phase::failed, .failedButTunnelRunning = true});
  FailureActionPanel up(failureActionPanelViewFor(zh, tunnelUp), tunnelUp, actions);
  up.resize(480, 400);
  up.show();
  EXPECT_EQ(testing::findAllByKey(up, u"failurePanel.retry").size(), 0);
  EXPECT_NE(testing::findByText(up, t("正在清理上一次连接，请稍候重试。")), nullptr);
  for (const char* name :
       {"disconnectAndRetry", "disconnect", "switchLine", "submitTicket", "exportDiagnostics", "copyLog"}) {
    testing::click(testing::findByKey(up, QStringLiteral("failurePanel.%1").arg(QLatin1String(name))));
  }
  // With the tunnel down, retry is back and disconnect is gone. Retry is the one action the first
  // panel could not run.
  const VpnUiState failed = testing::stateOf({.phase = Phase::failed, .lastError = "x"});
  FailureActionPanel down(failureActionPanelViewFor(zh, failed), failed, actions);
  down.resize(480, 400);
  down.show();
  EXPECT_EQ(testing::findAllByKey(down, u"failurePanel.disconnect").size(), 0);
  testing::click(testing::findByKey(down, u"failurePanel.retry"));
  // Six clicks on the first panel and one on the second add up to seven actions, each run once. A
  // button that triggered a second callback would raise a count to 2.
  EXPECT_EQ(runs, (std::map<QString, int>{{"retry", 1},
                                          {"switchLine", 1},
                                          {"submitTicket", 1},
                                          {"copyLog", 1},
                                          {"exportDiagnostics", 1},
                                          {"disconnect", 1},
                                          {"disconnectAndRetry", 1}}));

  const VpnUiState idle = testing::stateOf({.phase = Phase::idle});
  FailureActionPanel empty(failureActionPanelViewFor(zh, idle), idle, actions);
  EXPECT_TRUE(empty.isHidden());
}

}  // namespace
}  // namespace brisvale
