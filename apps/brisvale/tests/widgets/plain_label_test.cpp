/*
 * Shows that foreign text is drawn literally and that a text style fixes the font and colour. The
 * first test compares size hints with two ordinary labels, one left to detect markup and one set
 * to plain text, so the literal reading is measured as well as read from the flags. The second
 * reads font and palette, standing alone and inside a card.
 */
#include "widgets/plain_label.h"

#include <gtest/gtest.h>

#include "widgets/glass_card.h"

namespace brisvale {
namespace {

TEST(PlainLabel, MarkupFromOutsideIsShownAsItStands) {
  const QString outside = QStringLiteral("<b>bold</b> <a href=\"https://example.test\">link</a> <img src=x>");
  PlainLabel label(outside);
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
  EXPECT_FALSE(label.openExternalLinks());
  EXPECT_EQ(label.textInteractionFlags(), Qt::NoTextInteraction);
  // A label that interprets the markup shows less: the tags are gone.
  QLabel interpreting(outside);
  QLabel literal(outside);
  literal.setTextFormat(Qt::PlainText);
  EXPECT_EQ(label.sizeHint(), literal.sizeHint());
  EXPECT_GT(label.sizeHint().width(), interpreting.sizeHint().width());
}

TEST(PlainLabel, TextStylesSetFontAndColour) {
  PlainLabel headline(QStringLiteral("连接"), AppTextStyle::headlineLarge);
  EXPECT_EQ(headline.font().pixelSize(), 32);
  EXPECT_EQ(headline.font().weight(), QFont::Black);
  EXPECT_NEAR(headline.font().letterSpacing(), -0.8, 0.01);
  EXPECT_EQ(headline.palette().color(QPalette::WindowText), AppThemeTokens::text());

  PlainLabel hint(QStringLiteral("hint"), AppTextStyle::bodySmall);
  EXPECT_EQ(hint.font().pixelSize(), 12);
  EXPECT_EQ(hint.palette().color(QPalette::WindowText), AppThemeTokens::mutedText());

  // Inside a card (a button underneath) it still draws in its own colour, not ButtonText.
  GlassCard card;
  auto* inCard = new PlainLabel(QStringLiteral("hint"), AppTextStyle::bodySmall, &card);
  // Qt lets a child without a role of its own inherit its parent's, so the role is checked before
  // the colour is read through it.
  EXPECT_EQ(inCard->foregroundRole(), QPalette::WindowText);
  EXPECT_EQ(inCard->palette().color(inCard->foregroundRole()), AppThemeTokens::mutedText());
}

}  // namespace
}  // namespace brisvale
