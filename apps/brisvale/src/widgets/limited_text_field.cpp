/*
 * The constructor builds one of two editors, a QLineEdit when at most one line is asked for and a
 * QPlainTextEdit otherwise, and the pointer of the other stays null; the methods choose their path
 * by that. Both editors report changes to onEdited(), which enforces the limit, updates the
 * counter and emits textChanged(). Replacing the text during a cut raises the editor's signal
 * again, and limiting_ keeps that nested call from doing anything. Only the area has a height that
 * follows its text.
 */
#include "widgets/limited_text_field.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"

namespace brisvale {

namespace {

constexpr int kFieldPadding = 10;

// The markers are filled in rising order: three colours, then the padding, then two more colours.
// A new marker has to keep that order.
QString fieldSheet() {
  return QStringLiteral(
             "QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
             " padding: %4px; selection-background-color: %5; }"
             "QLineEdit:focus, QPlainTextEdit:focus { border-color: %5; }"
             "QLineEdit:disabled, QPlainTextEdit:disabled { color: %6; }")
      .arg(AppThemeTokens::card().name(QColor::HexArgb), AppThemeTokens::text().name(),
           AppThemeTokens::hairline().name(QColor::HexArgb))
      .arg(kFieldPadding / 2)
      .arg(AppThemeTokens::accent().name(), AppThemeTokens::mutedText().name());
}

}  // namespace

QString limitTextUnits(const QString& text, int maxUnits) {
  if (text.size() <= maxUnits) return text;
  qsizetype cut = std::max(0, maxUnits);
  // A limit of 4 on "abc" and an emoji (5 units) would keep half of the emoji, so the cut moves
  // from 4 to 3. A limit of zero or less gives an empty string.
  if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

LimitedTextField::LimitedTextField(const QString& label, int maxUnits, Lines lines, QWidget* parent)
    : QWidget(parent),
      maxUnits_(maxUnits),
      lines_(lines),
      label_(new ElidedLabel(label, AppTextStyle::labelLarge)),
      counter_(new ElidedLabel(QString(), AppTextStyle::bodySmall)) {
  // The constructor makes its widgets without a parent; adding them to the layout of this widget
  // hands them over to it.
  counter_->setAlignment(Qt::AlignRight);
  counter_->setObjectName(QStringLiteral("limitedTextField.counter"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(label_);
  if (lines_.max <= 1) {
    line_ = new QLineEdit;
    line_->setStyleSheet(fieldSheet());
    line_->setAccessibleName(label);
    connect(line_, &QLineEdit::textChanged, this, &LimitedTextField::onEdited);
    layout->addWidget(line_);
  } else {
    area_ = new QPlainTextEdit;
    area_->setStyleSheet(fieldSheet());
    // Tab moves on to the next widget instead of typing a tab character.
    area_->setTabChangesFocus(true);
    area_->setAccessibleName(label);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(area_, &QPlainTextEdit::textChanged, this, &LimitedTextField::onEdited);
    layout->addWidget(area_);
  }
  layout->addWidget(counter_);
  // Runs once by hand so that the counter, and the height of an area, are right before the first
  // edit.
  onEdited();
}

QString LimitedTextField::text() const { return line_ != nullptr ? line_->text() : area_->toPlainText(); }

void LimitedTextField::setText(const QString& text) {
  // Cut before it reaches the editor, so onEdited() finds nothing left to shorten.
  const QString limited = limitTextUnits(text, maxUnits_);
  if (line_ != nullptr) {
    line_->setText(limited);
  } else {
    area_->setPlainText(limited);
  }
}

QString LimitedTextField::counterText() const { return counter_->text(); }

QWidget& LimitedTextField::editor() const {
  if (line_ != nullptr) return *line_;
  return *area_;
}

int LimitedTextField::visibleLines() const {
  if (area_ == nullptr) return 1;
  const int lineHeight = area_->fontMetrics().lineSpacing();
  // What the style and the margins take from the height. Without it the viewport remains: 68
  // pixels at a line spacing of 20 make 3 whole lines.
  const int frame = area_->height() - area_->viewport()->height();
  return std::max(1, (area_->height() - frame) / std::max(1, lineHeight));
}

void LimitedTextField::onEdited() {
  if (limiting_) return;
  if (line_ != nullptr && line_->text().size() > maxUnits_) {
    // QLineEdit's own maximum would split a surrogate pair.
    limiting_ = true;
    // Saved first, since QLineEdit::setText() moves the cursor to the end, which would disturb
    // typing in the middle of a full field.
    const int position = line_->cursorPosition();
    line_->setText(limitTextUnits(line_->text(), maxUnits_));
    line_->setCursorPosition(std::min(position, static_cast<int>(line_->text().size())));
    limiting_ = false;
  }
  if (area_ != nullptr) {
    const QString current = area_->toPlainText();
    if (current.size() > maxUnits_) {
      // A paste or a typed character past the limit: keep the start, the cursor at the end.
      limiting_ = true;
      const int position = std::min(area_->textCursor().position(), maxUnits_);
      area_->setPlainText(limitTextUnits(current, maxUnits_));
      QTextCursor cursor = area_->textCursor();
      // Bounded by the real length as well, which is one less than the limit when a surrogate pair
      // was dropped: with a limit of 4 and 3 units left, the cursor goes to 3.
      cursor.setPosition(std::min(position, static_cast<int>(area_->toPlainText().size())));
      area_->setTextCursor(cursor);
      limiting_ = false;
    }
    updateHeight();
  }
  // Counts UTF-16 units after any cut, so an emoji outside the basic plane adds 2.
  counter_->setText(QStringLiteral("%1/%2").arg(text().size()).arg(maxUnits_));
  emit textChanged();
}

// Needs area_, so callers test for it first. Lines are counted after wrapping, not by paragraph.
void LimitedTextField::updateHeight() {
  const QFontMetrics metrics(area_->font());
  int lines = 0;
  const qreal width = std::max(1, area_->viewport()->width());
  for (QTextBlock block = area_->document()->begin(); block.isValid(); block = block.next()) {
    const int blockLines = block.layout() != nullptr ? block.layout()->lineCount() : 0;
    // Without a layout the text width is divided by the viewport width, rounded down, plus one: 90
    // pixels in 200 give 1 line, 450 give 3.
    lines += std::max(
        1, blockLines > 0 ? blockLines : static_cast<int>(metrics.horizontalAdvance(block.text()) / width) + 1);
  }
  // std::clamp needs min to be no greater than max, which the caller's Lines must satisfy.
  lines = std::clamp(lines, lines_.min, lines_.max);
  // The 1 pixel border and half of kFieldPadding, each above and below, as in fieldSheet(), plus
  // the document's own margin on both sides. The two places have to change together.
  const int frame = 2 + kFieldPadding + static_cast<int>(area_->document()->documentMargin() * 2);
  area_->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void LimitedTextField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && area_ != nullptr) updateHeight();
}

}  // namespace brisvale

namespace brisvale {

void LimitedTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The width decides where lines wrap, so an area has to be measured again.
  if (area_ != nullptr) updateHeight();
}

}  // namespace brisvale
