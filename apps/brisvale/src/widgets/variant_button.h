#pragma once

#include <QPushButton>
#include <QString>

#include <optional>

#include "widgets/accessible_semantics.h"
#include "widgets/tappable.h"

namespace brisvale {

// A button of one style variant (setStyleVariant: "filled", "outlined", "text", ...) with an
// optional icon glyph before its label, in the label's colour. Full width unless told
// otherwise; disabled without an action; the action runs once per click, Enter or Space, and
// nothing it throws escapes. The label is its accessible name, or its description under an
// automation key.
class VariantButton final : public QPushButton, public AccessibleSemantics {
  Q_OBJECT

 public:
  static constexpr int kIconSize = 20;
  static constexpr int kIconGap = 8;  // between the icon and the label

  VariantButton(const QString& label, const char* variant, TapAction action = {},
                std::optional<char16_t> icon = std::nullopt, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(VariantButton)

  void setLabel(const QString& label);
  // Replaces the variant (and the icon's colour with it); `foreground` as in setStyleVariant.
  void setVariant(const char* variant, std::optional<QColor> foreground = std::nullopt);
  void setIconGlyph(std::optional<char16_t> icon);
  std::optional<char16_t> iconGlyph() const { return glyph_; }
  void setAction(TapAction action);
  bool hasAction() const { return static_cast<bool>(action_); }
  QString accessibleText() const override { return text(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyIcon();

  TapAction action_;
  std::optional<char16_t> glyph_;
  QColor iconColour_;
};

}  // namespace brisvale
