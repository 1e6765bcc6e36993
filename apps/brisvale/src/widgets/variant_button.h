#pragma once

#include <QPushButton>
#include <QString>

#include <optional>

#include "widgets/tappable.h"

namespace brisvale {

// A push button of one style variant (setStyleVariant: "filled", "outlined", "text",
// "destructive", the compact ones) with an optional leading icon of the icon font in the
// label's colour. Full width unless told otherwise; disabled without an action; the action
// runs once per click, Enter, Return or Space and nothing it throws escapes.
class VariantButton final : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kIconSize = 20;
  static constexpr int kIconGap = 8;  // between the icon and the label

  VariantButton(const QString& label, const char* variant, TapAction action = {},
                std::optional<char16_t> icon = std::nullopt, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(VariantButton)

  void setLabel(const QString& label);
  void setAction(TapAction action);
  bool hasAction() const { return static_cast<bool>(action_); }
  std::optional<char16_t> glyph() const { return glyph_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TapAction action_;
  std::optional<char16_t> glyph_;
};

}  // namespace brisvale
