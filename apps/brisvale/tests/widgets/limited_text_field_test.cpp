// The limited text field: typing, pasting and setting text stop at the limit without
// splitting a surrogate pair, the counter follows, and a multi-line field grows between its
// line bounds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "qt_printers.h"
#include "widgets/limited_text_field.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// At limit 3 the emoji would be cut after its first unit, so it is left out whole and the result
// is one unit short of the limit.
TEST(LimitTextUnitsTest, CutsAtTheLimitButNeverInsideAPair) {
  const QString emoji = u"😀"_s;  // two units
  EXPECT_EQ(limitTextUnits(u"abc"_s, 3), u"abc"_s);
  EXPECT_EQ(limitTextUnits(u"abcd"_s, 3), u"abc"_s);
  EXPECT_EQ(limitTextUnits(u"ab"_s + emoji, 3), u"ab"_s);
  EXPECT_EQ(limitTextUnits(u"ab"_s + emoji, 4), u"ab"_s + emoji);
  EXPECT_EQ(limitTextUnits(u"abc"_s, 0), QString());
}

// The minimum is 1 line in both runs: a maximum of 1 gives a one-line field, 6 a multi-line one,
// and the same limit must hold for both editors.
class LimitedTextFieldTest : public ::testing::TestWithParam<int> {};  // the maximum lines

TEST_P(LimitedTextFieldTest, TypingAndPastingStopAtTheLimit) {
  LimitedTextField field(u"标题"_s, 5, {1, GetParam()});
  field.resize(300, field.sizeHint().height());
  field.show();
  field.editor().setFocus();
  QTest::keyClicks(&field.editor(), u"abcdefg"_s);
  EXPECT_EQ(field.text(), u"abcde"_s);
  EXPECT_EQ(field.counterText(), u"5/5"_s);

  field.clear();
  EXPECT_EQ(field.counterText(), u"0/5"_s);
  QTest::keyClicks(&field.editor(), u"abc"_s);
  // With three units present, the x fits and makes four. The emoji needs two where one is left, so
  // the paste stops before it and the letters behind it are dropped as well.
  QApplication::clipboard()->setText(u"x😀yz"_s);
  QTest::keySequence(&field.editor(), QKeySequence::Paste);
  EXPECT_EQ(field.text(), u"abcx"_s);

  field.setText(u"0123456789"_s);
  EXPECT_EQ(field.text(), u"01234"_s);
}

INSTANTIATE_TEST_SUITE_P(OneAndSeveralLines, LimitedTextFieldTest, ::testing::Values(1, 6));

// Heights are compared with each other, not with pixel values, so the test does not depend on the
// font: empty is below six lines, six below eleven, and eleven equals fourteen because both exceed
// the maximum of 8.
TEST(LimitedTextFieldTest, AMultiLineFieldGrowsBetweenItsBounds) {
  LimitedTextField field(u"问题描述"_s, 4000, {4, 8});
  field.resize(300, 400);
  field.show();
  // Lets the layout settle before the editor is measured.
  QApplication::processEvents();
  const int empty = field.editor().height();
  field.setText(u"1\n2\n3\n4\n5\n6"_s);
  QApplication::processEvents();
  const int six = field.editor().height();
  field.setText(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"_s);
  QApplication::processEvents();
  const int many = field.editor().height();
  EXPECT_GT(six, empty);
  EXPECT_GT(many, six);
  field.setText(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"_s);
  QApplication::processEvents();
  EXPECT_EQ(field.editor().height(), many);
  // 9 + 10 digits and 13 line breaks.
  EXPECT_EQ(field.counterText(), u"32/4000"_s);
}

}  // namespace
}  // namespace brisvale
