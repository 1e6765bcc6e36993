/*
 * Stacks a spinner, an icon and a label in one centred row and paints the pill behind them by
 * hand. The base Tappable holds the action; this class derives its look from the enabled state,
 * which setAction and setBusy drive. Each switch of that state arrives in changeEvent, which
 * recolours the icon and label, while paintEvent picks the gradient or the faint fill. The wanted
 * icon is stored apart from the icon widget, so it outlives a busy phase that hides it.
 */
#include "widgets/primary_action_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/progress_indicator.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// The leading 0x99 is the alpha (153 of 255), so a disabled label is a near-white at 60 % opacity.
QColor labelColour(bool enabled) { return enabled ? QColor(Qt::white) : QColor::fromRgba(0x99F7FAFF); }

}  // namespace

PrimaryActionButton::PrimaryActionButton(const QString& label, TapAction action, std::optional<char16_t> icon,
                                         QWidget* parent)
    : Tappable(parent, WithoutAction::disabled),
      label_(new ElidedLabel(label, AppTextStyle::labelLarge, this)),
      icon_(new IconLabel(icon.value_or(AppIcons::check), 20, Qt::white, this)),
      spinner_(new ProgressIndicator(this, 22)),
      glyph_(icon) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // 52 + 2 * 8 = 68 pixels tall: the glow is painted inside the widget, as a widget cannot paint
  // beyond its own rectangle.
  setFixedHeight(kPillHeight + 2 * kGlow);
  setCornerRadius(kPillHeight / 2);
  QFont font = label_->font();
  font.setPixelSize(16);
  font.setWeight(QFont::Black);
  label_->setFont(font);
  label_->setMaxLines(1);
  setShown(*icon_, icon.has_value());
  spinner_->setColour(Qt::white);
  spinner_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, kGlow, 24, kGlow);
  layout->setSpacing(8);
  layout->addStretch(1);
  layout->addWidget(spinner_, 0, Qt::AlignVCenter);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  layout->addWidget(label_, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  setAction(std::move(action));
  // Coloured once by hand, since an EnabledChange event comes only when the state really flips.
  applyColours();
}

void PrimaryActionButton::setLabel(const QString& label) { label_->setText(label); }

QString PrimaryActionButton::label() const { return label_->text(); }

// Without an icon the widget keeps its old glyph and is only hidden. An icon set while busy is
// stored and appears when setBusy(false) runs.
void PrimaryActionButton::setIcon(std::optional<char16_t> icon) {
  glyph_ = icon;
  if (icon) {
    icon_->setGlyph(*icon);
  }
  setShown(*icon_, icon.has_value() && !busy_);
}

void PrimaryActionButton::setBusy(bool busy) {
  busy_ = busy;
  setShown(*spinner_, busy);
  setShown(*label_, !busy);
  setShown(*icon_, glyph_.has_value() && !busy);
  // The end of a busy phase must not enable a button that has no action.
  setEnabled(!busy && hasAction());
}

QRectF PrimaryActionButton::pillRect() const { return QRectF(rect()).adjusted(0.5, kGlow + 0.5, -0.5, -kGlow - 0.5); }

// Leaves out the glow strips above and below, which belong to the widget but not to the pill.
bool PrimaryActionButton::hitButton(const QPoint& position) const {
  return Tappable::hitButton(position) && pillRect().contains(position);
}

void PrimaryActionButton::applyColours() {
  label_->setColour(labelColour(isEnabled()));
  icon_->setColour(labelColour(isEnabled()));
}

void PrimaryActionButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    applyColours();
  }
  Tappable::changeEvent(event);
}

void PrimaryActionButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = pillRect();
  const qreal radius = pill.height() / 2;
  QPainterPath shape;
  shape.addRoundedRect(pill, radius, radius);
  if (!isEnabled()) {
    painter.fillPath(shape, QColor(255, 255, 255, 31));
    return;
  }
  // The glow: rings of the main accent fading outwards, under the pill.
  painter.setPen(Qt::NoPen);
  for (int step = kGlow; step >= 1; --step) {
    QColor glow = AppThemeTokens::accent();
    // The outermost ring (step 8) gets alpha 36 * 1 / 64 * 2 = 1, the innermost (step 1) gets 9.
    // The rings overlap, so the glow adds up towards the pill; each is moved 3 pixels down, like a
    // shadow.
    glow.setAlpha(static_cast<int>(36.0 * (kGlow - step + 1) / kGlow / kGlow * 2));
    painter.setBrush(glow);
    painter.drawRoundedRect(pill.adjusted(-step, -step + 3, step, step + 3), radius + step, radius + step);
  }
  QLinearGradient fill(pill.topLeft(), pill.topRight());
  fill.setColorAt(0.0, AppThemeTokens::secondAccent());
  fill.setColorAt(1.0, AppThemeTokens::accent());
  painter.fillPath(shape, fill);
  paintInteraction(painter, shape);
}

}  // namespace brisvale
