/*
 * Paints a rounded translucent card and holds one child in a layout. Both padding and outer margin
 * reach the layout through applyMargins, while cardRect takes just the outer margin off the
 * widget's rectangle. Painting and hit testing share cardRect, so the outer strip neither shows
 * the card nor reacts to clicks.
 */
#include "widgets/glass_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace brisvale {

GlassCard::GlassCard(QWidget* child, QMargins padding, QWidget* parent)
    : GlassCard(Kind::group, child, padding, parent) {}

GlassCard::GlassCard(Kind kind, QWidget* child, QMargins padding, QWidget* parent)
    : Tappable(parent, WithoutAction::inert, kind), layout_(new QVBoxLayout(this)), padding_(padding) {
  setCornerRadius(AppThemeTokens::kCardRadius);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  layout_->setSpacing(0);
  applyMargins();
  setChild(child);
}

void GlassCard::setChild(QWidget* child) {
  // Setting the current child again must stop here, or it would be deleted and then added to the
  // layout.
  if (child_ == child) {
    return;
  }
  // The QPointer is null if the child was already destroyed elsewhere, and deleting null does
  // nothing.
  delete child_.data();
  child_ = child;
  if (child != nullptr) {
    layout_->addWidget(child);
  }
}

void GlassCard::setPadding(QMargins padding) {
  padding_ = padding;
  applyMargins();
}

void GlassCard::setOuterMargin(std::optional<QMargins> margin) {
  outer_ = margin.value_or(QMargins());
  applyMargins();
}

void GlassCard::setBorderColour(std::optional<QColor> colour) {
  border_ = colour;
  update();
}

QColor GlassCard::borderColour() const { return border_.value_or(AppThemeTokens::hairline()); }

QRect GlassCard::cardRect() const { return rect().marginsRemoved(outer_); }

void GlassCard::applyMargins() {
  // The child stays inside the 1 px border (a full-width divider does not paint over it).
  layout_->setContentsMargins(outer_ + padding_ + QMargins(1, 1, 1, 1));
  update();
}

bool GlassCard::hitButton(const QPoint& position) const {
  return Tappable::hitButton(position) && cardRect().contains(position);
}

void GlassCard::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards puts the middle of the 1 px border on pixel centres, so its straight
  // sides stay sharp and inside the card.
  const QRectF box = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, cornerRadius(), cornerRadius());
  // The surface with a faint sheen from the top left (the frosted look without a backdrop
  // blur), in one fill: at the top left the surface with white at 14/255 over it.
  static const QColor sheened = [] {
    const QColor card = AppThemeTokens::card();
    const qreal sheen = 14.0 / 255.0;
    // White laid over the card as one colour: with the card at 0.72 and the sheen at about 0.055,
    // the joint alpha is 1 - 0.28 * 0.945, about 0.735. The channels are divided by it because
    // QColor holds colours not multiplied by alpha.
    const qreal alpha = 1 - (1 - card.alphaF()) * (1 - sheen);
    auto channel = [&](qreal c) { return (c * card.alphaF() * (1 - sheen) + sheen) / alpha; };
    return QColor::fromRgbF(channel(card.redF()), channel(card.greenF()), channel(card.blueF()), alpha);
  }();
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0.0, sheened);
  fill.setColorAt(0.6, AppThemeTokens::card());
  fill.setColorAt(1.0, AppThemeTokens::card());
  painter.fillPath(shape, fill);
  painter.setPen(QPen(borderColour(), 1));
  painter.drawPath(shape);
  // Last, so that the interaction finish lies over both fill and border.
  paintInteraction(painter, shape);
}

}  // namespace brisvale
