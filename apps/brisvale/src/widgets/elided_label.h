#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "widgets/accessible_semantics.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

// How a text breaks into lines at a width: at most `maxLines` lines (0: no limit); when the
// text needs more, the last line shown ends in "…", cut at a character (grapheme) boundary,
// so a surrogate pair or an emoji is never split. "\n" starts a new line.
struct TextLines {
  QStringList lines;
  bool elided = false;
};
TextLines layoutTextLines(const QString& text, const QFont& font, qreal width, int maxLines);

// A label of plain text (markup is shown as it stands, like PlainLabel) that wraps to the
// width it is given, shows at most a number of lines with an ellipsis on the last one, and
// optionally spaces its lines by a factor of the font size (a line height of 1.25 is a line
// box of 1.25 x the font's pixel size; without one, the font's own line spacing). Its height
// follows its width. Transparent for the mouse, so a tappable row or card around it gets the
// clicks. Readers get the whole text, also where an ellipsis cuts it.
//
// For one line with an ellipsis: setMaxLines(1).
class ElidedLabel final : public QWidget, public AccessibleSemantics {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  ElidedLabel(const QString& text, AppTextStyle style, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ElidedLabel)

  void setText(const QString& text);
  const QString& text() const { return text_; }
  QString accessibleText() const override { return text_; }
  void setTextStyle(AppTextStyle style);
  std::optional<AppTextStyle> textStyle() const { return style_; }
  // Replaces the style's colour.
  void setColour(const QColor& colour);
  QColor colour() const;
  void setMaxLines(int maxLines);
  int maxLines() const { return maxLines_; }
  // A factor of the font's pixel size; none: the font's line spacing.
  void setLineHeight(std::optional<qreal> factor);
  // Horizontal alignment of each line (left, centre, right).
  void setAlignment(Qt::Alignment alignment);
  // An empty text still takes one line (a subtitle line that stays when empty).
  void setKeepsEmptyLine(bool keep);

  // The lines shown at the current width.
  TextLines displayedLines() const;
  bool isElided() const { return displayedLines().elided; }
  int lineBoxHeight() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  const TextLines& linesAt(int width) const;
  // The widest paragraph on one line; measured once per text and font.
  qreal naturalTextWidth() const;
  // The text has one paragraph and takes no more than `width` on one line.
  bool fitsOneLine(int width) const;
  void textChanged();

  QString text_;
  std::optional<AppTextStyle> style_;
  int maxLines_ = 0;
  std::optional<qreal> lineHeight_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  bool keepsEmptyLine_ = false;
  // The last layout, for the width it was made at.
  mutable int cachedWidth_ = -1;
  mutable TextLines cached_;
  mutable std::optional<qreal> natural_;
};

}  // namespace brisvale
