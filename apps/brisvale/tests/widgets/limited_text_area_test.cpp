// Text limits of the form fields: typing, pasting and setting text stop at the limit without
// splitting a surrogate pair, the counter follows (the multi-line area and a one-line form
// field with a limit), and the area grows between its line bounds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "qt_printers.h"
#include "widgets/form_text_field.h"
#include "widgets/limited_text_area.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// The limit counts UTF-16 units. The two letters plus the emoji are four units; a plain cut at 3
// would leave half a pair behind, so the whole pair goes and two units remain.
TEST(LimitTextUnitsTest, CutsAtTheLimitButNeverInsideAPair) {
  const QString emoji = u"😀"_s;  // two units
  EXPECT_EQ(limitTextUnits(u"abc"_s, 3), u"abc"_s);
  EXPECT_EQ(limitTextUnits(u"abcd"_s, 3), u"abc"_s);
  EXPECT_EQ(limitTextUnits(u"ab"_s + emoji, 3), u"ab"_s);
  EXPECT_EQ(limitTextUnits(u"ab"_s + emoji, 4), u"ab"_s + emoji);
  EXPECT_EQ(limitTextUnits(u"abc"_s, 0), QString());
}

// The field under test, one-line or multi-line, behind one face.
struct Limited {
  // Each function captures the raw widget pointer, so the struct is usable only as long as the
  // fixture's holder keeps that widget.
  std::function<QWidget&()> input;
  std::function<QString()> text;
  std::function<void(const QString&)> setText;
  std::function<QString()> counter;
};

// The parameter picks the widget in the constructor. Both variants get a limit of 5 units, so one
// test body with one set of expected values serves both.
class TextLimitTest : public ::testing::TestWithParam<bool> {  // multi-line?
 protected:
  TextLimitTest() {
    if (GetParam()) {
      auto* area = new LimitedTextArea(u"补充说明"_s, 5, 3, 6);
      holder.reset(area);
      field = {[area]() -> QWidget& { return area->input(); }, [area] { return area->text(); },
               [area](const QString& t) { area->setText(t); }, [area] { return area->counterText(); }};
    } else {
      auto* line = new FormTextField(u"标题"_s, {.maxUnits = 5});
      holder.reset(line);
      field = {[line]() -> QWidget& { return line->input(); }, [line] { return line->text(); },
               [line](const QString& t) { line->setText(t); }, [line] { return line->counterText(); }};
    }
    holder->resize(300, 200);
    holder->show();
    field.input().setFocus();
  }

  std::unique_ptr<QWidget> holder;
  Limited field;
};

TEST_P(TextLimitTest, TypingPastingAndSettingStopAtTheLimit) {
  QTest::keyClicks(&field.input(), u"abcdefg"_s);
  EXPECT_EQ(field.text(), u"abcde"_s);
  EXPECT_EQ(field.counter(), u"5/5"_s);

  field.setText(QString());
  EXPECT_EQ(field.counter(), u"0/5"_s);
  QTest::keyClicks(&field.input(), u"abc"_s);
  // Room for 2 of 5 units is left. The x takes one, the emoji needs two and is dropped whole, and
  // the paste ends there: the y after it would fit but is not taken, giving 4/5.
  QApplication::clipboard()->setText(u"x😀yz"_s);
  QTest::keySequence(&field.input(), QKeySequence::Paste);
  EXPECT_EQ(field.text(), u"abcx"_s);
  EXPECT_EQ(field.counter(), u"4/5"_s);

  // Setting replaces the old text, so the limit applies to the new string alone and keeps its
  // first five units.
  field.setText(u"0123456789"_s);
  EXPECT_EQ(field.text(), u"01234"_s);
}

INSTANTIATE_TEST_SUITE_P(OneAndSeveralLines, TextLimitTest, ::testing::Bool());

// The bounds are 4 and 8 lines. Six lines fall between them, eleven reach the upper bound, and
// fourteen must give the same height as eleven.
TEST(LimitedTextAreaTest, GrowsBetweenItsBounds) {
  LimitedTextArea area(u"问题描述"_s, 4000, 4, 8);
  area.resize(300, 400);
  area.show();
  // Pending layout work has to be done before the height is read; the same holds after each change
  // of text below.
  QApplication::processEvents();
  const int empty = area.input().height();
  area.setText(u"1\n2\n3\n4\n5\n6"_s);
  QApplication::processEvents();
  const int six = area.input().height();
  area.setText(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"_s);
  QApplication::processEvents();
  const int many = area.input().height();
  EXPECT_GT(six, empty);
  EXPECT_GT(many, six);
  area.setText(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"_s);
  QApplication::processEvents();
  EXPECT_EQ(area.input().height(), many);
  // Line breaks count too: nine one-digit lines and five two-digit lines are 19 units, and the 13
  // breaks between them make 32.
  EXPECT_EQ(area.counterText(), u"32/4000"_s);
}

}  // namespace
}  // namespace brisvale
