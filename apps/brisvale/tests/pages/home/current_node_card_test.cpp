/*
 * Checks the card that shows the current line, first as data and then as a widget.
 * currentNodeCardViewFor combines a node with the line catalog into a view of pills and a short
 * status, and CurrentNodeCard::setView displays it. The first test compares views for prepared
 * nodes; the second reads the visible texts and icon and taps the card with and without a node.
 */
#include "pages/home/current_node_card.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "home_test_support.h"
#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/glass_card.h"
#include "widgets/icon_disc.h"

namespace brisvale {
namespace {

using testing::t;

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

TEST(CurrentNodeCardTest, WhatTheCardShowsByNode) {
  struct Case {
    const char* what;
    // A function rather than a value, so each row can adjust its own sample node, and a call
    // yields a fresh one.
    std::function<std::optional<NodeInfo>()> node;
    bool pills;
    // Empty means that no label pill is shown, even if the current pill is.
    std::optional<NodeCardPill> label;  // in English
    std::optional<const char*> status;
  };
  const QColor green = QColor::fromRgba(AppThemeTokens::kGreen);
  const QColor amber = QColor::fromRgba(AppThemeTokens::kAmber);
  const std::vector<Case> cases = {
      {"no node", [] { return std::nullopt; }, false, std::nullopt, std::nullopt},
      {"an older list's node",
       [] {
         NodeInfo node = testing::sampleNode("hk-01");
         // The flag alone removes the pills: the same hk-01 with it set shows Recommended in the
         // next row.
         node.fromNodesV2 = false;
         return node;
       },
       false, std::nullopt, std::nullopt},
      {"recommended and healthy", [] { return testing::sampleNode("hk-01"); }, true,
       NodeCardPill{t("Recommended"), green}, std::nullopt},
      {"an empty label: only the current pill", [] { return testing::sampleNode("hk-02"); }, true, std::nullopt,
       std::nullopt},
      {"degraded with its reason", [] { return testing::sampleNode("us-01"); }, true, std::nullopt, "高峰期延迟较高"},
      {"unhealthy like degraded, the warning first",
       [] {
         // Warning and health reason are both set to show that the warning wins, and its
         // surrounding spaces prove the trimming. Unhealthy shares the amber of degraded.
         NodeInfo node = testing::sampleNode("hk-01");
         node.presentationHealth = t("unhealthy");
         node.presentationWarning = t("  晚高峰拥堵  ");
         node.presentationHealthReason = t("丢包");
         return node;
       },
       true, NodeCardPill{t("Recommended"), amber}, "晚高峰拥堵"},
      {"unknown health is muted",
       [] {
         NodeInfo node = testing::sampleNode("hk-01");
         // An unrecognised health only changes the pill's colour; it does not produce a status
         // text.
         node.presentationHealth = t("unknown");
         return node;
       },
       true, NodeCardPill{t("Recommended"), AppThemeTokens::mutedText()}, std::nullopt},
  };
  const std::optional<NodeCatalogV2> catalog = testing::sampleLines().catalog;
  for (const Case& c : cases) {
    const CurrentNodeCardView view = currentNodeCardViewFor(en, c.node(), catalog);
    EXPECT_EQ(view.hasNode, c.node().has_value()) << c.what;
    EXPECT_EQ(view.showPills, c.pills) << c.what;
    EXPECT_EQ(view.labelPill, c.label) << c.what;
    // A missing status stays an empty optional, so a view holding an empty string would not pass
    // as having none.
    EXPECT_EQ(view.shortStatus, c.status ? std::optional<QString>(t(*c.status)) : std::nullopt) << c.what;
    EXPECT_EQ(view.currentPill.text, QStringLiteral("Current")) << c.what;
  }
  // The entry's status hint when the node itself says nothing.
  NodeInfo node = testing::sampleNode("sg-01");
  // Without its own warning the node falls back to the status hint of its catalog entry. The next
  // check passes no entry, which leaves nothing to show.
  node.presentationWarning.reset();
  EXPECT_EQ(nodeCardShortStatus(node, NodeCatalogV2::pickerItemForNode(node, catalog)), t("测试线路，可能不稳定"));
  EXPECT_EQ(nodeCardShortStatus(node, std::nullopt), std::nullopt);
}

TEST(CurrentNodeCardTest, TheWholeCardOpensThePickerWithOrWithoutANode) {
  CurrentNodeCard card;
  card.resize(400, 120);
  card.setView(currentNodeCardViewFor(zh, std::nullopt, std::nullopt));
  card.show();
  int opened = 0;
  card.setAction([&] { ++opened; });
  // The pointer is kept across the second setView, so the card must update this GlassCard in place
  // and not build a new one.
  auto* tappable = testing::findByKey<GlassCard>(card, u"current-node-card");
  ASSERT_NE(tappable, nullptr);
  testing::click(tappable);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(card.findChild<IconDisc*>()->glyph(), AppIcons::publicOff);
  // Without a node the two lines invite the user to choose, and no pill text is among them.
  EXPECT_EQ(testing::visibleTexts(card), (QStringList{t("选择线路"), t("点击选择要使用的线路")}));

  card.setView(currentNodeCardViewFor(zh, testing::sampleNode("us-01"), testing::sampleLines().catalog));
  EXPECT_EQ(card.findChild<IconDisc*>()->glyph(), AppIcons::publicGlobe);
  // The list also fixes the order: title, detail with the node's id, current pill, then status.
  EXPECT_EQ(testing::visibleTexts(card),
            (QStringList{t("美国 · 洛杉矶"), t("美国 · 洛杉矶 · us-01"), t("当前选择"), t("高峰期延迟较高")}));
  testing::click(tappable);
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace brisvale
