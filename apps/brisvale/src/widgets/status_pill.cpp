/*
 * Lays an icon and a label in a row and paints the pill shape behind them. One colour feeds all of
 * it: the children hold their own copies, while the background and border derive from `colour_` at
 * paint time.
 */
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/fit_text_label.h"

namespace brisvale {

StatusPill::StatusPill(const QString& label, const QColor& colour, char16_t icon, QWidget* parent)
    : QWidget(parent),
      label_(new FitTextLabel(label, this)),
      icon_(new IconLabel(icon, 14, colour, this)),
      colour_(colour) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  label_->setTextStyle(AppTextStyle::labelSmall);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);  // one line, drawn smaller when narrow
  label_->setColour(colour);
  // Read back after `setTextStyle`, so only the pixel size differs from the font the label has by
  // then.
  QFont font = label_->font();
  font.setPixelSize(12);
  label_->setFont(font);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 4, 12, 4);
  layout->setSpacing(6);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  layout->addWidget(label_, 1, Qt::AlignVCenter);
}

void StatusPill::setLabel(const QString& label) {
  label_->setText(label);
  // The size policy ties the pill's width to its size hint, so layouts must ask for it again when
  // the text changes.
  updateGeometry();
}

QString StatusPill::label() const { return label_->text(); }

// The two children and `colour_` have to change together, or the icon, text and background would
// disagree.
void StatusPill::setColour(const QColor& colour) {
  colour_ = colour;
  label_->setColour(colour);
  icon_->setColour(colour);
  update();
}

void StatusPill::setIcon(char16_t icon) { icon_->setGlyph(icon); }

void StatusPill::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inside, so the 1 px border falls on whole pixels. A height of 24 leaves a box of
  // 23 and a radius of 11.5, which makes the ends half circles.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = box.height() / 2;
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);
  painter.fillPath(shape, AppThemeTokens::withOpacity(colour_, 14));
  painter.setPen(QPen(AppThemeTokens::withOpacity(colour_, 45), 1));
  painter.drawPath(shape);
}

}  // namespace brisvale
