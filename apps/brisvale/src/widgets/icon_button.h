#pragma once

#include <QColor>
#include <QString>

#include "widgets/app_theme_tokens.h"
#include "widgets/tappable.h"

namespace brisvale {

class IconLabel;

// A round button of one icon (app-bar back and actions, close buttons): 40 x 40 with the glyph
// centred, the Tappable finish, disabled without an action (the glyph then at 38 % opacity). `toolTip` is its text for readers
// (the name, or the description under an automation key).
class IconButton final : public Tappable {
  Q_OBJECT

 public:
  IconButton(char16_t glyph, const QString& toolTip, QWidget* parent = nullptr, int glyphSize = 24,
             QColor colour = AppThemeTokens::text());
  Q_DISABLE_COPY_MOVE(IconButton)

  IconLabel& icon() const { return *icon_; }
  QString accessibleText() const override { return toolTip(); }

 protected:
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  IconLabel* icon_;
  QColor colour_;
};

}  // namespace brisvale
