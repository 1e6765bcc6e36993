/*
 * Paints one line of text, shrinking it evenly when the contents rectangle is narrower than the
 * text. fittedScale and sizeHint both start from naturalWidth, and the scale is worked out anew at
 * each paint, so a resize needs no handling of its own. Setters that affect the measured size call
 * updateGeometry besides update; colour and alignment only repaint.
 */
#include "widgets/fit_text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brisvale {

FitTextLabel::FitTextLabel(QWidget* parent) : QWidget(parent), AccessibleSemantics(*this, QAccessible::StaticText) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

FitTextLabel::FitTextLabel(const QString& text, QWidget* parent) : FitTextLabel(parent) { setText(text); }

void FitTextLabel::setText(const QString& text) {
  // One line: line breaks read as blanks.
  QString line = text;
  line.replace(QChar(u'\n'), QChar(u' '));
  // Compared after the replacement, so setting "a\nb" twice counts as no change the second time.
  if (line == text_) {
    return;
  }
  text_ = line;
  updateGeometry();
  update();
  accessibleTextChanged();
}

void FitTextLabel::setTextStyle(AppTextStyle style) {
  applyTextStyle(*this, style);
  updateGeometry();
  update();
}

void FitTextLabel::setColour(const QColor& colour) {
  QPalette palette = this->palette();
  // Without a colour group this sets the colour for all groups, so the disabled state takes it
  // too.
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
  update();
}

void FitTextLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

qreal FitTextLabel::naturalWidth() const { return QFontMetricsF(font()).horizontalAdvance(text_); }

qreal FitTextLabel::fittedScale() const {
  const qreal natural = naturalWidth();
  const int available = contentsRect().width();
  if (natural <= 0 || natural <= available) {
    return 1.0;
  }
  // A text of 150 in a width of 100 is drawn at about 0.67. A negative width, as when margins
  // exceed the widget, counts as 0.
  return std::max<qreal>(available, 0) / natural;
}

QSize FitTextLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  // Rounded up, since a text of 40.2 in 40 pixels would already be scaled down.
  return QSize(static_cast<int>(std::ceil(naturalWidth())) + m.left() + m.right(),
               static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + m.top() + m.bottom());
}

QSize FitTextLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void FitTextLabel::paintEvent(QPaintEvent* /*event*/) {
  if (text_.isEmpty()) {
    return;
  }
  const QRectF area = contentsRect();
  const qreal scale = fittedScale();
  const QFontMetricsF metrics(font());
  const qreal width = metrics.horizontalAdvance(text_) * scale;
  const qreal height = metrics.height() * scale;
  qreal x = area.left();
  // Only the horizontal flags matter, with left as the fallback; vertically the text is always
  // centred.
  if (alignment_ & Qt::AlignHCenter) {
    x += (area.width() - width) / 2;
  } else if (alignment_ & Qt::AlignRight) {
    x += area.width() - width;
  }
  const qreal y = area.top() + (area.height() - height) / 2;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.translate(x, y);
  painter.scale(scale, scale);
  painter.drawText(QPointF(0, metrics.ascent()), text_);
}

void FitTextLabel::changeEvent(QEvent* event) {
  // Also covers a font inherited from a parent, which does not pass through setTextStyle.
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

}  // namespace brisvale
