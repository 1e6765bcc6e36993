#pragma once

#include <QString>

#include <optional>

#include "widgets/tappable.h"

class QHBoxLayout;

namespace brisvale {

class ElidedLabel;
class IconLabel;
class ProgressIndicator;

// The main action of a screen: a full-width pill. Enabled exactly when it has an action:
// then a gradient from the second accent through the main accent with a soft glow, and a tap
// (click, Enter, Space) runs the action; without one a faint plain fill, no glow, and taps do
// nothing. Centred: the icon when given, then the label in white at the heaviest weight (one
// line, cut with an ellipsis when the width is short).
class PrimaryActionButton final : public Tappable {
  Q_OBJECT

 public:
  static constexpr int kPillHeight = 52;
  static constexpr int kGlow = 8;  // room for the glow above and below the pill

  PrimaryActionButton(const QString& label, TapAction action = {}, std::optional<char16_t> icon = std::nullopt,
                      QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PrimaryActionButton)

  void setLabel(const QString& label);
  QString label() const;
  void setIcon(std::optional<char16_t> icon);
  std::optional<char16_t> icon() const { return glyph_; }
  // While busy (a request runs) the button is disabled and a small spinner takes the place of
  // its icon and label; afterwards it is enabled again when it has an action. Set it after
  // setAction (which enables the button by itself).
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;
  void changeEvent(QEvent* event) override;

 private:
  QRectF pillRect() const;
  void applyColours();

  ElidedLabel* label_;
  IconLabel* icon_;
  ProgressIndicator* spinner_;
  std::optional<char16_t> glyph_;
  bool busy_ = false;
};

}  // namespace brisvale
