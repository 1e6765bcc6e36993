/*
 * Puts one failure card through both of its variants and judges each by the visible texts in order
 * and by the actions its buttons run. A view is derived from a connection state and set on the
 * same card, so the second view also shows that nothing of the first is left over. The callbacks
 * write their names to a shared list that is compared once, after the last click.
 */
#include "pages/home/home_failure_compact.h"

#include <gtest/gtest.h>

#include <vector>

#include "home_test_support.h"
#include "widget_finder.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using testing::Phase;
using testing::t;

TEST(HomeFailureCompactTest, VariantsAndTheirButtons) {
  QStringList runs;
  // `name` is copied into the inner lambda because that lambda outlives the call to `record`.
  // `runs` is held by reference, so it has to be declared before the card that keeps the
  // callbacks.
  auto record = [&runs](const char* name) { return [&runs, name] { runs.append(QString::fromLatin1(name)); }; };
  HomeFailureCompact card(HomeFailureCompactActions{record("retry"), record("switchLine"), record("submitTicket"),
                                                    record("forceDisconnect"), record("failureDetails"),
                                                    record("exportDiagnostics")});
  card.resize(480, 240);
  card.show();
  const AppLocalizationsZh zh;

  // Tunnel up: the check did not pass, "断开" in place of retry, no text.
  card.setView(homeFailureCompactViewFor(
      zh, testing::stateOf({.phase = Phase::failed, .lastError = "x", .systemVpnActive = true})));
  EXPECT_EQ(testing::visibleTexts(card),
            (QStringList{t("连接验证未通过"), t("断开"), t("切换线路"), t("提交工单"), t("导出诊断"), t("故障详情")}));
  testing::click(testing::findByKey(card, u"force-disconnect-button"));

  // A kept error in another phase: the failed variant with its text and retry.
  card.setView(homeFailureCompactViewFor(
      zh, testing::stateOf({.phase = Phase::idle, .lastError = "请重启 App 或电脑后再试。"})));
  EXPECT_EQ(testing::visibleTexts(card), (QStringList{t("连接失败"), t("请重启 App 或电脑后再试。"), t("重试当前线路"),
                                                      t("切换线路"), t("提交工单"), t("导出诊断"), t("故障详情")}));
  for (const char* key : {"failureCompact.retry", "failureCompact.switchLine", "failureCompact.submitTicket",
                          "failureCompact.exportDiagnostics", "failureCompact.failureDetails"}) {
    testing::click(testing::findByKey(card, QString::fromLatin1(key)));
  }
  // Six clicks give six entries in click order, so a swapped, dead or doubly fired button shows up
  // here.
  EXPECT_EQ(runs, (QStringList{"forceDisconnect", "retry", "switchLine", "submitTicket", "exportDiagnostics",
                               "failureDetails"}));
}

}  // namespace
}  // namespace brisvale
