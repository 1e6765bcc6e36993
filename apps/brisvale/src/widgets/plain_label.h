#pragma once

#include <QLabel>

#include <optional>

#include "widgets/app_theme_tokens.h"

namespace brisvale {

// The label of every screen for text from outside (backend, service, user input): always plain
// text, so markup in the text is shown as it stands and links are never followed. Optionally in
// one of the theme's text styles. Its text is in its palette's WindowText, also inside a
// tappable card or row.
class PlainLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit PlainLabel(QWidget* parent = nullptr);
  explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
  PlainLabel(const QString& text, AppTextStyle style, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PlainLabel)

  void setTextStyle(AppTextStyle style);
  std::optional<AppTextStyle> textStyle() const { return style_; }

 private:
  // Always Qt::PlainText.
  using QLabel::setOpenExternalLinks;
  using QLabel::setTextFormat;

  std::optional<AppTextStyle> style_;
};

}  // namespace brisvale
