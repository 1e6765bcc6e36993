#pragma once

#include <QWidget>

namespace brisvale {

// A column of at most `maxWidth` in the middle of the width it is given (the whole width when
// that is less): forms and single cards that would look stretched across a wide window. Takes
// ownership of `child`; its height follows the child's.
class CentredColumn final : public QWidget {
  Q_OBJECT

 public:
  CentredColumn(QWidget* child, int maxWidth, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CentredColumn)

  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

}  // namespace brisvale
