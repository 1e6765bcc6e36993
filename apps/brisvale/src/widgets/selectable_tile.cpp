/*
 * Animates a tile between its looks by mixing two colour sets. `setLook` remembers the look it
 * leaves in `from_` and the new one in `look_`, then a tween drives `progress_` from 0 to 1 and
 * asks for a repaint at each step. Painting reads all three, so the colours on screen are derived
 * at paint time and never stored.
 */
#include "widgets/selectable_tile.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <chrono>

#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

// Mixes each channel on its own, alpha included: t = 0 gives `from`, t = 1 gives `to`, and an
// alpha going from 0.2 to 0.6 is 0.4 at t = 0.5.
QColor mix(const QColor& from, const QColor& to, qreal t) {
  const auto lerp = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
  return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                          lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

}  // namespace

SelectableTile::SelectableTile(QWidget* parent, int cornerRadius) : Tappable(parent) {
  setAccessibleChecked(false);
  setCornerRadius(cornerRadius);
  // A button's policy would make its natural width its minimum; a tile shrinks with its space.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void SelectableTile::setLook(Look look) {
  // Setting the same look again must not restart the colour change.
  if (look == look_) return;
  from_ = look_;
  look_ = look;
  setAccessibleChecked(look_ == Look::selected);
  if (!isVisible()) {
    // Not shown yet (being built): the look holds at once.
    progress_ = 1.0;
    update();
    return;
  }
  progress_ = 0.0;
  // The tween is made on the first visible change, with the tile as its owner, and reused for
  // later ones.
  if (change_ == nullptr) {
    change_ = AppMotion::tween(this, 0.0, 1.0, std::chrono::milliseconds(kColourChangeMs), QEasingCurve::OutCubic,
                               [this](const QVariant& value) {
                                 progress_ = value.toReal();
                                 update();
                               });
  }
  // A change may still be running, so the tween is stopped before it is started again.
  change_->stop();
  AppMotion::start(change_);
  update();
}

QColor SelectableTile::borderOf(Look look) {
  switch (look) {
    case Look::selected:
      return AppThemeTokens::accent();
    case Look::review:
      return QColor::fromRgba(AppThemeTokens::kAmber);
    case Look::plain:
      break;
  }
  return QColor::fromRgba(AppThemeTokens::kHairline);
}

QColor SelectableTile::fillOf(Look look) {
  if (look == Look::selected) return AppThemeTokens::withOpacity(AppThemeTokens::accent(), 14);
  return AppThemeTokens::withOpacity(AppThemeTokens::surface(), 85);
}

QColor SelectableTile::borderColour() const { return mix(borderOf(from_), borderOf(look_), progress_); }

QColor SelectableTile::fillColour() const { return mix(fillOf(from_), fillOf(look_), progress_); }

void SelectableTile::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedShape();
  painter.fillPath(shape, fillColour());
  // The thin border belongs to a settled plain tile only. One returning to plain keeps 1.4 until
  // `progress_` reaches 1.
  painter.setPen(QPen(borderColour(), look_ == Look::plain && progress_ >= 1.0 ? 1.0 : 1.4));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
  // Drawn last, so the tint and the focus ring lie over the fill and border.
  paintInteraction(painter, shape);
}

}  // namespace brisvale
