/*
 * Covers a read-only block that keeps markup literal, can be selected by mouse but offers no
 * links, and grows with its text. Heights are compared through heightForWidth, so the widget need
 * not be shown. Setting equal text again must leave the selection alone.
 */
#include "widgets/selectable_text_block.h"

#include <QTextCursor>

#include <gtest/gtest.h>

namespace brisvale {
namespace {

TEST(SelectableTextBlockTest, MarkupStaysAsItStandsAndTheTextIsSelectableOnly) {
  SelectableTextBlock block(QStringLiteral("<b>device_id</b>: <a href=\"x\">x</a>"));
  EXPECT_EQ(block.text(), QStringLiteral("<b>device_id</b>: <a href=\"x\">x</a>"));
  EXPECT_TRUE(block.isReadOnly());
  EXPECT_TRUE(block.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  EXPECT_FALSE(block.textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
}

TEST(SelectableTextBlockTest, GrowsWithItsTextAndBreaksWordsLongerThanTheWidth) {
  SelectableTextBlock block;
  block.useMonospace(13);
  block.setText(QStringLiteral("server_public_key: AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd="));
  const int wide = block.heightForWidth(2000);
  const int narrow = block.heightForWidth(120);
  // Breaking at the space alone would give two lines, which is no more than twice the height of
  // one; passing needs breaks inside the key itself.
  EXPECT_GT(narrow, 2 * wide) << "the key breaks over several lines";
  block.setText(block.text() + QStringLiteral("\nmtu: 1420"));
  EXPECT_GT(block.heightForWidth(2000), wide);
}

TEST(SelectableTextBlockTest, TheSameTextKeepsTheSelection) {
  SelectableTextBlock block(QStringLiteral("phase: connected"));
  QTextCursor cursor = block.textCursor();
  cursor.setPosition(0);
  // KeepAnchor leaves the anchor at 0 and moves the position to 5, which selects the five letters
  // of "phase".
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  block.setTextCursor(cursor);
  block.setText(QStringLiteral("phase: connected"));
  EXPECT_EQ(block.textCursor().selectedText(), QStringLiteral("phase"));
  // The new text begins with the same word, yet any real change drops the selection.
  block.setText(QStringLiteral("phase: idle"));
  EXPECT_TRUE(block.textCursor().selectedText().isEmpty());
}

}  // namespace
}  // namespace brisvale
