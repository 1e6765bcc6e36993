#include "pages/account/code_input_validator.h"

#include <algorithm>

namespace brisvale {

namespace {

constexpr int kMaxDigits = 6;

bool isCodeDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

CodeEditResult limitCodeEdit(const QString& before, const QString& edited, int cursor) {
  QString digits;
  int digitCursor = 0;
  for (int i = 0; i < edited.size(); ++i) {
    if (!isCodeDigit(edited[i])) continue;
    digits.append(edited[i]);
    if (i < cursor) ++digitCursor;
  }
  if (digits.size() <= kMaxDigits) return {digits, digitCursor};

  // Too long: the edit inserted just before the cursor, and what follows the cursor was there
  // before. Keep the old digits and as much of the insertion as there is room for.
  const int after = static_cast<int>(digits.size()) - digitCursor;
  const int startLimit = std::min(digitCursor, std::max(0, static_cast<int>(before.size()) - after));
  int start = 0;
  while (start < startLimit && before[start] == digits[start]) ++start;
  const int room = std::max(0, kMaxDigits - start - after);
  const QString inserted = digits.mid(start, digitCursor - start).left(room);
  QString text = (digits.left(start) + inserted + digits.mid(digitCursor)).left(kMaxDigits);
  return {text, std::min(start + static_cast<int>(inserted.size()), static_cast<int>(text.size()))};
}

QValidator::State CodeInputValidator::validate(QString& input, int& pos) const {
  const CodeEditResult result = limitCodeEdit(accepted_, input, pos);
  input = result.text;
  pos = result.cursor;
  accepted_ = result.text;
  // Always acceptable, so Enter still reaches the form; the form's validator checks the length.
  return Acceptable;
}

}  // namespace brisvale
