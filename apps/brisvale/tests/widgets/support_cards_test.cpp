/*
 * Builds support cards and compares the two buttons of the contact card. A given action runs once
 * per click, an empty one leaves its button disabled, and both buttons keep the same width either
 * way. A label too long for its half is scaled down on one line, so the heights stay equal too.
 */
#include "widgets/support_cards.h"

#include <gtest/gtest.h>

#include "widget_finder.h"
#include "widgets/fit_text_button.h"

namespace brisvale {
namespace {

// Fixes the three descriptive texts and leaves the two button labels, which the tests vary, to the
// caller.
SupportContactCard::Texts texts(const QString& primary, const QString& secondary) {
  return {QStringLiteral("联系客服"), QStringLiteral("工作日 9:00-18:00"), QStringLiteral("平均 2 小时内回复"), primary,
          secondary};
}

TEST(SupportCardsTest, ContactButtonsRunTheirActionOnceAndAreDisabledWithoutOne) {
  int primary = 0;
  SupportContactCard card(texts(QStringLiteral("提交工单"), QStringLiteral("发送邮件")), [&] { ++primary; }, {});
  card.resize(360, card.sizeHint().height());
  card.show();
  testing::click(testing::findByKey<FitTextButton>(card, u"supportContact.primary"));
  EXPECT_EQ(primary, 1);
  EXPECT_FALSE(card.secondaryButton().isEnabled());
  EXPECT_EQ(card.primaryButton().width(), card.secondaryButton().width()) << "equal halves";
  EXPECT_TRUE(testing::visibleTexts(card).contains(QStringLiteral("平均 2 小时内回复")));
}

TEST(SupportCardsTest, LongButtonLabelsShrinkToTheirHalfAndNeverWrap) {
  SupportContactCard card(
      texts(QStringLiteral("Submit a support ticket with the diagnostic report attached"),
            QStringLiteral("Write to us")),
      [] {}, [] {});
  card.resize(300, card.sizeHint().height());
  card.show();
  const FitTextButton& button = card.primaryButton();
  // The two buttons share 300 pixels, so each gets at most 150: the long label has to shrink,
  // while "Write to us" fits at full size.
  EXPECT_LT(button.fittedScale(), 1.0);
  EXPECT_DOUBLE_EQ(card.secondaryButton().fittedScale(), 1.0);
  EXPECT_EQ(button.height(), card.secondaryButton().height()) << "one line in both";
}

TEST(SupportCardsTest, TheHeroShowsTitleAndSubtitle) {
  SupportBrandHeroCard hero(QStringLiteral("Orvanta 帮助中心"), QStringLiteral("常见问题与联系方式"));
  hero.show();
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(testing::visibleTexts(hero),
            (QStringList{QStringLiteral("Orvanta 帮助中心"), QStringLiteral("常见问题与联系方式")}));
}

}  // namespace
}  // namespace brisvale
