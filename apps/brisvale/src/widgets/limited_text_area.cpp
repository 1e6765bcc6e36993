/*
 * Each change of the editor's text, typed, pasted or set from code, arrives in onEdited(), which
 * cuts it to the limit, refits the height, rewrites the counter and only then emits textChanged().
 * The cut replaces the editor's text and so raises the same signal again; limiting_ makes that
 * nested call return at once. The height comes from the number of wrapped lines, so it is also
 * worked out again when the width or the font changes.
 */
#include "widgets/limited_text_area.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/app_theme_tokens.h"
#include "widgets/plain_label.h"

namespace brisvale {

namespace {

constexpr int kPadding = 10;

QString hex(QRgb colour) { return QColor::fromRgba(colour).name(QColor::HexArgb); }

// The well of FormTextField, for several lines.
QString areaStyleSheet() {
  // The focus border is one pixel wider and its padding one pixel smaller (1 + 10 = 2 + 9), so the
  // text does not move on focus. Each later arg() fills the lowest marker left, so the order of
  // the calls matters.
  return QStringLiteral(
             "QPlainTextEdit { background-color: #0FFFFFFF; color: %1; border: 1px solid %2; border-radius: 14px;"
             " padding: %4px; selection-background-color: %3; }"
             "QPlainTextEdit:focus { border: 2px solid %3; padding: %5px; }"
             "QPlainTextEdit:disabled { color: #61F7FAFF; }")
      .arg(hex(AppThemeTokens::kText), hex(AppThemeTokens::kHairline), hex(AppThemeTokens::kAccent))
      .arg(kPadding)
      .arg(kPadding - 1);
}

}  // namespace

QString limitTextUnits(const QString& text, int maxUnits) {
  if (text.size() <= maxUnits) return text;
  qsizetype cut = std::max(0, maxUnits);
  // With a limit of 3, "ab" and an emoji make 4 units and the cut would fall after the emoji's
  // first half, so it steps back to 2 and leaves "ab".
  if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

LimitedTextArea::LimitedTextArea(const QString& label, int maxUnits, int minLines, int maxLines, QWidget* parent)
    : QWidget(parent),
      maxUnits_(maxUnits),
      minLines_(minLines),
      maxLines_(std::max(minLines, maxLines)),
      label_(new PlainLabel(label, AppTextStyle::bodyMedium)),
      area_(new QPlainTextEdit),
      counter_(new PlainLabel(QString(), AppTextStyle::bodySmall)) {
  QPalette muted = label_->palette();
  muted.setColor(QPalette::WindowText, AppThemeTokens::mutedText());
  label_->setPalette(muted);
  label_->setWordWrap(true);
  counter_->setPalette(muted);
  counter_->setAlignment(Qt::AlignRight);
  counter_->setObjectName(QStringLiteral("limitedTextArea.counter"));
  area_->setStyleSheet(areaStyleSheet());
  area_->setFont(appTextFont(AppTextStyle::bodyLarge));
  area_->setTabChangesFocus(true);
  label_->setBuddy(area_);
  area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(area_, &QPlainTextEdit::textChanged, this, &LimitedTextArea::onEdited);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(label_);
  layout->addWidget(area_);
  layout->addWidget(counter_);
  setFocusProxy(area_);
  // Fills the counter and sets the first height, as no edit has happened yet.
  onEdited();
}

QString LimitedTextArea::text() const { return area_->toPlainText(); }

void LimitedTextArea::setText(const QString& text) { area_->setPlainText(limitTextUnits(text, maxUnits_)); }

QString LimitedTextArea::counterText() const { return counter_->text(); }

void LimitedTextArea::onEdited() {
  if (limiting_) return;
  const QString current = area_->toPlainText();
  if (current.size() > maxUnits_) {
    // A paste or a typed character past the limit: the start stays, the cursor where it was.
    limiting_ = true;
    // Read before the text is replaced, because setPlainText() puts the cursor back at the start.
    const int position = area_->textCursor().position();
    area_->setPlainText(limitTextUnits(current, maxUnits_));
    QTextCursor cursor = area_->textCursor();
    // The old position can lie past the cut: "XYZ" pasted after "abcd" with a limit of 5 leaves it
    // at 7, and it becomes 5.
    cursor.setPosition(std::min(position, static_cast<int>(area_->toPlainText().size())));
    area_->setTextCursor(cursor);
    limiting_ = false;
  }
  updateHeight();
  counter_->setText(QStringLiteral("%1/%2").arg(area_->toPlainText().size()).arg(maxUnits_));
  emit textChanged();
}

void LimitedTextArea::updateHeight() {
  const QFontMetrics metrics(area_->font());
  const qreal width = std::max(1, area_->viewport()->width());
  int lines = 0;
  for (QTextBlock block = area_->document()->begin(); block.isValid(); block = block.next()) {
    const int laidOut = block.layout() != nullptr ? block.layout()->lineCount() : 0;
    // A block that is not laid out yet has no lines to count, so its text width gives an estimate:
    // 250 pixels of text in a 100 pixel viewport count as 3 lines, an empty block as 1.
    lines += laidOut > 0 ? laidOut : static_cast<int>(metrics.horizontalAdvance(block.text()) / width) + 1;
  }
  // The constructor raises maxLines_ to at least minLines_, as std::clamp requires.
  lines = std::clamp(lines, minLines_, maxLines_);
  const int frame = 4 + 2 * kPadding + static_cast<int>(area_->document()->documentMargin() * 2);
  area_->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void LimitedTextArea::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) updateHeight();
}

void LimitedTextArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width wraps the text differently, which can change the number of lines.
  updateHeight();
}

}  // namespace brisvale
