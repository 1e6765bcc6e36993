/*
 * Checks that the card shows its icon in the muted colour, then title and message in that order,
 * and has no action.
 */
#include "widgets/empty_state_card.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/app_icons.h"

namespace brisvale {
namespace {

TEST(EmptyStateCardTest, ShowsTheIconTitleAndMessageAndTakesNoTaps) {
  EmptyStateCard card(QStringLiteral("暂无公告"), QStringLiteral("有新公告时会显示在这里"), AppIcons::inbox);
  card.resize(360, card.sizeHint().height());
  card.show();
  EXPECT_EQ(testing::visibleTexts(card),
            (QStringList{QStringLiteral("暂无公告"), QStringLiteral("有新公告时会显示在这里")}));
  EXPECT_EQ(card.findChild<IconLabel*>()->colour(), AppThemeTokens::mutedText());
  EXPECT_FALSE(card.card().hasAction());
  // Texts can be replaced on a live card, for instance after a change of language.
  card.setTexts(QStringLiteral("No tickets"), QStringLiteral("Tickets you submit appear here"));
  EXPECT_EQ(card.title(), QStringLiteral("No tickets"));
}

}  // namespace
}  // namespace brisvale
