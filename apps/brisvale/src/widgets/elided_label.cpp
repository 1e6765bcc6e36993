#include "widgets/elided_label.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace brisvale {

namespace {

constexpr QChar kEllipsis(0x2026);
// A wrapping label asks for no more than this width by itself (as QLabel does).
constexpr int kPreferredWrapWidth = 360;

QString rightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) {
    --end;
  }
  return text.left(end);
}

// The longest start of `text`, cut at a grapheme boundary, that fits `width` with "…" after it.
QString withEllipsis(const QString& text, const QFontMetricsF& metrics, qreal width) {
  QList<qsizetype> boundaries;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    boundaries.append(at);
  }
  // The largest boundary whose start fits; none fits: the ellipsis alone.
  qsizetype low = 0;
  qsizetype high = boundaries.size() - 1;
  qsizetype best = -1;
  while (low <= high) {
    const qsizetype mid = (low + high) / 2;
    const QString candidate = rightTrimmed(text.left(boundaries.at(mid))) + kEllipsis;
    if (metrics.horizontalAdvance(candidate) <= width) {
      best = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return best < 0 ? QString(kEllipsis) : rightTrimmed(text.left(boundaries.at(best))) + kEllipsis;
}

// The widest paragraph of `text` on one line, measured as the layout measures it (kerning and
// ligatures included), so a label given this width never wraps.
qreal naturalWidth(const QString& text, const QFont& font) {
  qreal widest = 0;
  for (const QString& paragraph : text.split(QChar(u'\n'))) {
    if (paragraph.isEmpty()) continue;
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
      line.setLineWidth(1e6);
      widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
  }
  return widest;
}

struct LineSpan {
  int paragraph;
  qsizetype start;
  qsizetype length;
};

}  // namespace

TextLines layoutTextLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalised.replace(QChar(u'\r'), QChar(u'\n'));
  const QStringList paragraphs = normalised.split(QChar(u'\n'));
  const qreal lineWidth = std::max<qreal>(width, 1);

  QList<LineSpan> spans;
  for (int p = 0; p < paragraphs.size(); ++p) {
    const QString& paragraph = paragraphs.at(p);
    if (paragraph.isEmpty()) {
      spans.append(LineSpan{p, 0, 0});
      continue;
    }
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(lineWidth);
      spans.append(LineSpan{p, line.textStart(), line.textLength()});
    }
    layout.endLayout();
  }

  TextLines result;
  const bool cut = maxLines > 0 && spans.size() > maxLines;
  const qsizetype shown = cut ? maxLines : spans.size();
  for (qsizetype i = 0; i < shown; ++i) {
    const LineSpan& span = spans.at(i);
    result.lines.append(rightTrimmed(paragraphs.at(span.paragraph).mid(span.start, span.length)));
  }
  if (cut) {
    // The last line shown takes the rest of the text, on one line, cut with the ellipsis.
    const LineSpan& last = spans.at(shown - 1);
    QString rest = paragraphs.at(last.paragraph).mid(last.start);
    for (int p = last.paragraph + 1; p < paragraphs.size(); ++p) {
      rest += QChar(u' ') + paragraphs.at(p);
    }
    result.lines.last() = withEllipsis(rest, QFontMetricsF(font), lineWidth);
    result.elided = true;
  }
  return result;
}

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), AccessibleSemantics(*this, QAccessible::StaticText) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

ElidedLabel::ElidedLabel(const QString& text, AppTextStyle style, QWidget* parent) : ElidedLabel(parent) {
  setTextStyle(style);
  setText(text);
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) {
    return;
  }
  text_ = text;
  textChanged();
  accessibleTextChanged();
}

void ElidedLabel::setTextStyle(AppTextStyle style) {
  style_ = style;
  applyTextStyle(*this, style);
  textChanged();
}

void ElidedLabel::setColour(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
  update();
}

QColor ElidedLabel::colour() const { return palette().color(QPalette::WindowText); }

void ElidedLabel::setMaxLines(int maxLines) {
  maxLines_ = std::max(0, maxLines);
  textChanged();
}

void ElidedLabel::setLineHeight(std::optional<qreal> factor) {
  lineHeight_ = factor;
  textChanged();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void ElidedLabel::setKeepsEmptyLine(bool keep) {
  keepsEmptyLine_ = keep;
  textChanged();
}

void ElidedLabel::textChanged() {
  cachedWidth_ = -1;
  natural_.reset();
  updateGeometry();
  update();
}

int ElidedLabel::lineBoxHeight() const {
  if (lineHeight_) {
    return static_cast<int>(std::ceil(*lineHeight_ * QFontInfo(font()).pixelSize()));
  }
  return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing()));
}

bool ElidedLabel::fitsOneLine(int width) const {
  return naturalTextWidth() <= width && !text_.contains(QChar(u'\n')) && !text_.contains(QChar(u'\r'));
}

const TextLines& ElidedLabel::linesAt(int width) const {
  if (width != cachedWidth_) {
    if (text_.isEmpty()) {
      cached_ = TextLines{};
    } else if (fitsOneLine(std::max(width, 1))) {
      // The whole text on one line, as the layout would break it, without laying it out again.
      cached_ = TextLines{QStringList{rightTrimmed(text_)}, false};
    } else {
      cached_ = layoutTextLines(text_, font(), width, maxLines_);
    }
    cachedWidth_ = width;
  }
  return cached_;
}

TextLines ElidedLabel::displayedLines() const { return linesAt(contentsRect().width()); }

qreal ElidedLabel::naturalTextWidth() const {
  if (!natural_) natural_ = naturalWidth(text_, font());
  return *natural_;
}

int ElidedLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int inner = std::max(1, width - m.left() - m.right());
  qsizetype lines = 0;
  if (text_.isEmpty()) {
    lines = keepsEmptyLine_ ? 1 : 0;
  } else if (maxLines_ == 1 || fitsOneLine(inner)) {
    // One line (cut with the ellipsis, or fitting whole): no layout needed to count it.
    lines = 1;
  } else {
    lines = linesAt(inner).lines.size();
  }
  return static_cast<int>(lines) * lineBoxHeight() + m.top() + m.bottom();
}

QSize ElidedLabel::sizeHint() const {
  int width = static_cast<int>(std::ceil(naturalTextWidth()));
  if (maxLines_ != 1) {
    width = std::min(width, kPreferredWrapWidth);
  }
  const QMargins m = contentsMargins();
  width += m.left() + m.right();
  return QSize(width, heightForWidth(std::max(width, 1)));
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  const int ellipsis = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(kEllipsis)));
  const int lines = text_.isEmpty() && !keepsEmptyLine_ ? 0 : 1;
  return QSize(ellipsis + m.left() + m.right(), lines * lineBoxHeight() + m.top() + m.bottom());
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
  const QRect area = contentsRect();
  const TextLines& lines = linesAt(area.width());
  if (lines.lines.isEmpty()) {
    return;
  }
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const QFontMetricsF metrics(font());
  const int box = lineBoxHeight();
  // The glyphs centred in each line box.
  const qreal baseline = (box - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
  qreal top = area.top();
  const bool leftAligned = !(alignment_ & (Qt::AlignHCenter | Qt::AlignRight));
  for (const QString& line : lines.lines) {
    qreal x = area.left();
    if (!leftAligned) {
      // Only a centred or right-aligned line needs its width.
      const qreal advance = metrics.horizontalAdvance(line);
      x += (alignment_ & Qt::AlignHCenter) ? (area.width() - advance) / 2 : area.width() - advance;
    }
    painter.drawText(QPointF(x, top + baseline), line);
    top += box;
  }
}

void ElidedLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    textChanged();
  }
  QWidget::changeEvent(event);
}

}  // namespace brisvale
