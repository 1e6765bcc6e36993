#pragma once

#include <QColor>
#include <QWidget>

#include "widgets/app_theme_tokens.h"

namespace brisvale {

// A 1 px horizontal line across the width, indented from the start; white at 20 % unless
// told otherwise.
class Divider final : public QWidget {
  Q_OBJECT

 public:
  explicit Divider(int indent = 0, QColor colour = AppThemeTokens::divider(), QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(Divider)

  int indent() const { return indent_; }
  const QColor& colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int indent_;
  QColor colour_;
};

}  // namespace brisvale
