/*
 * Clicks on a card at chosen points and counts how often its action runs, then checks its outer
 * margin and border colour. Points are in the coordinates of the widget clicked.
 */
#include "widgets/glass_card.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "widgets/plain_label.h"

namespace brisvale {
namespace {

TEST(GlassCardTest, WithoutAnActionItIgnoresTapsAndWithOneATapAnywhereRunsItOnce) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* child = new PlainLabel(QStringLiteral("inside"));
  auto* card = new GlassCard(GlassCard::Kind::control, child);
  layout->addWidget(card);
  host.resize(300, 200);
  host.show();
  EXPECT_FALSE(card->hasAction());
  int taps = 0;
  // The counter is not connected to anything yet; this click shows that a card without an action
  // copes with one.
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(taps, 0);

  card->setAction([&] { ++taps; });
  // On the child and on the card's own padding.
  QTest::mouseClick(child, Qt::LeftButton, {}, child->rect().center());
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
  // One run for each click: the click on the child reaches the card, and reaches it only once.
  EXPECT_EQ(taps, 2);
}

TEST(GlassCardTest, TheOuterMarginSurroundsTheCardAndTakesNoTaps) {
  GlassCard card(GlassCard::Kind::control, new QWidget);
  card.setOuterMargin(QMargins(10, 10, 10, 10));
  card.resize(200, 100);
  card.show();
  // 200 - 2 x 10 by 100 - 2 x 10. The point (3, 3) below is inside the widget but outside this
  // rectangle.
  EXPECT_EQ(card.cardRect(), QRect(10, 10, 180, 80));
  int taps = 0;
  card.setAction([&] { ++taps; });
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(taps, 0);
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 50));
  EXPECT_EQ(taps, 1);
}

TEST(GlassCardTest, TheBorderIsTheHairlineUnlessOneIsGiven) {
  GlassCard card;
  EXPECT_EQ(card.borderColour(), AppThemeTokens::hairline());
  card.setBorderColour(QColor(Qt::red));
  EXPECT_EQ(card.borderColour(), QColor(Qt::red));
  // No value brings back the default colour.
  card.setBorderColour(std::nullopt);
  EXPECT_EQ(card.borderColour(), AppThemeTokens::hairline());
}

}  // namespace
}  // namespace brisvale
