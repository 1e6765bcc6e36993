// The code field of registration and password reset: digits only, at most six, with the
// cursor where the user left it, through real key events and pastes.

#include "pages/account/code_input_validator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the six-digit rule twice: limitCodeEdit() on its own through a table, then the same rule
// in a real QLineEdit with CodeInputValidator installed. An EditCase gives the text before an
// edit, the raw text and cursor after it, and the text and cursor that should remain. When an edit
// brings too many digits, the surplus is taken from what was just inserted, so the digits that
// were there before stay.
struct EditCase {
  const char* name;
  QString before;
  QString edited;
  int cursor;
  QString text;
  int textCursor;
};

TEST(LimitCodeEditTest, KeepsDigitsAndTheCursor) {
  // In "paste cut to the room left", 12345 becomes 12399945 with the cursor at 6, so 999 went in
  // after 123. One place is free: the first 9 stays, giving 123945 with the cursor at 4. In
  // "cursor counted in digits", one digit stands before cursor 2 of 1x2, so the cursor becomes 1.
  const EditCase cases[] = {
      {"spaces and letters dropped", u""_s, u"12 a3"_s, 5, u"123"_s, 3},
      {"cursor counted in digits", u"12"_s, u"1x2"_s, 2, u"12"_s, 1},
      {"non-ASCII digit dropped", u""_s, u"1٣2"_s, 3, u"12"_s, 2},
      {"pasted with a space", u""_s, u"123 456"_s, 7, u"123456"_s, 6},
      {"pasted with a newline", u""_s, u"123456\n"_s, 7, u"123456"_s, 6},
      {"seventh digit in the middle", u"123456"_s, u"1293456"_s, 3, u"123456"_s, 2},
      {"seventh digit at the end", u"123456"_s, u"1234567"_s, 7, u"123456"_s, 6},
      {"long paste into an empty field", u""_s, u"12345678"_s, 8, u"123456"_s, 6},
      {"paste cut to the room left", u"12345"_s, u"12399945"_s, 6, u"123945"_s, 4},
      {"selection replaced", u"123456"_s, u"12956"_s, 3, u"12956"_s, 3},
  };
  for (const EditCase& c : cases) {
    const CodeEditResult result = limitCodeEdit(c.before, c.edited, c.cursor);
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(result.cursor, c.textCursor) << c.name;
  }
}

class CodeInputTest : public ::testing::Test {
 protected:
  CodeInputTest() {
    // The field is the validator's parent and deletes it.
    input.setValidator(new CodeInputValidator(&input));
    input.resize(200, 30);
    input.show();
    input.setFocus();
  }
  void paste(const QString& text) {
    // Goes through the clipboard and the platform's paste keys, so the text takes the same path as
    // a user's paste.
    QApplication::clipboard()->setText(text);
    QTest::keySequence(&input, QKeySequence::Paste);
  }

  QLineEdit input;
};

TEST_F(CodeInputTest, TypingInAFullFieldKeepsItsDigitsAndTheCursor) {
  // The letter and the space are dropped, which leaves 1234567, and the 7 finds no room.
  QTest::keyClicks(&input, u"12a3 4567"_s);
  EXPECT_EQ(input.text(), u"123456"_s);
  input.setCursorPosition(2);
  QTest::keyClicks(&input, u"9"_s);
  EXPECT_EQ(input.text(), u"123456"_s);
  EXPECT_EQ(input.cursorPosition(), 2);

  // Deleting in the middle, then typing there again.
  QTest::keyClick(&input, Qt::Key_Backspace);
  EXPECT_EQ(input.text(), u"13456"_s);
  EXPECT_EQ(input.cursorPosition(), 1);
  // The x is dropped and the 7 goes in at position 1, so 13456 becomes 173456 with the cursor at
  // 2.
  QTest::keyClicks(&input, u"x7"_s);
  EXPECT_EQ(input.text(), u"173456"_s);
  EXPECT_EQ(input.cursorPosition(), 2);
}

TEST_F(CodeInputTest, PastesKeepTheirSixDigits) {
  paste(u"123 456"_s);
  EXPECT_EQ(input.text(), u"123456"_s);

  input.selectAll();
  paste(u"654321\n"_s);
  EXPECT_EQ(input.text(), u"654321"_s);

  // A selection replaced by a paste; the cursor ends after what was pasted.
  input.setSelection(1, 2);
  // The selection covers the 5 and the 4 of 654321, so two places come free and the two zeros fill
  // them; the cursor moves from 1 to 3.
  paste(u"0 0"_s);
  EXPECT_EQ(input.text(), u"600321"_s);
  EXPECT_EQ(input.cursorPosition(), 3);

  input.clear();
  paste(u"12345678"_s);
  EXPECT_EQ(input.text(), u"123456"_s);
}

}  // namespace
}  // namespace brisvale
