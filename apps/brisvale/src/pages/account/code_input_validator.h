#pragma once

#include <QString>
#include <QValidator>

namespace brisvale {

// The code field's text after an edit: ASCII digits only, at most six. What an edit inserts
// beyond the sixth digit is dropped (the digits already there stay, as in a field with a
// length limit); the cursor keeps its place among the digits.
struct CodeEditResult {
  QString text;
  int cursor = 0;
};
CodeEditResult limitCodeEdit(const QString& before, const QString& edited, int cursor);

// Installs the rule above on a line edit: typing, deleting, selecting and pasting work as in
// any text field, and a pasted "123 456" keeps its six digits.
class CodeInputValidator final : public QValidator {
  Q_OBJECT

 public:
  explicit CodeInputValidator(QObject* parent = nullptr) : QValidator(parent) {}
  Q_DISABLE_COPY_MOVE(CodeInputValidator)

  State validate(QString& input, int& pos) const override;

 private:
  // The last text let through: the field's text before the edit being validated.
  mutable QString accepted_;
};

}  // namespace brisvale
