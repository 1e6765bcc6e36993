// The cards of a loading area: a retry card shows its whole message however long, and the
// stale hint's border is the warning orange at 35 %.

#include "widgets/status_cards.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "widget_finder.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(RetryCardTest, ShowsTheWholeMessage) {
  QString message;
  for (int i = 0; i < 12; ++i) message += u"The server could not be reached, please try again later. "_s;
  RetryCard card(u"Could not load account"_s, message, u"Retry"_s, [] {});
  card.resize(320, 900);
  card.show();
  QApplication::processEvents();
  auto* label = testing::findByKey<ElidedLabel>(card, u"retryCard.message");
  ASSERT_NE(label, nullptr);
  EXPECT_GT(label->displayedLines().lines.size(), 4);
  EXPECT_FALSE(label->isElided());
}

TEST(StaleHintCardTest, BorderIsTheWarningOrangeAt35Percent) {
  StaleHintCard card(u"网络异常，已显示上次会员状态"_s);
  const QColor border = card.card().borderColour();
  EXPECT_EQ(border.rgb(), QColor::fromRgba(AppThemeTokens::kAmber).rgb());
  EXPECT_NEAR(border.alphaF(), 0.35, 0.01);
}

}  // namespace
}  // namespace brisvale
