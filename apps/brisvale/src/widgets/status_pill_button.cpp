/*
 * Puts a StatusPill inside a Tappable: the pill gives the look, the text and the size, and the
 * button adds the input and its feedback.
 */
#include "widgets/status_pill_button.h"

#include <QHBoxLayout>
#include <QPainter>

#include "widgets/status_pill.h"

namespace brisvale {

StatusPillButton::StatusPillButton(const QString& label, const QColor& colour, char16_t icon, TapAction action,
                                   QWidget* parent)
    : Tappable(parent), pill_(new StatusPill(label, colour, icon, this)) {
  // The pill covers the whole button, so it has to let the mouse through to it.
  pill_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pill_);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAction(std::move(action));
}

void StatusPillButton::setLabel(const QString& label) {
  pill_->setLabel(label);
  // The button's hints are the pill's, so its own layout must be told too.
  updateGeometry();
}

QString StatusPillButton::label() const { return pill_->label(); }

QSize StatusPillButton::sizeHint() const { return pill_->sizeHint(); }

QSize StatusPillButton::minimumSizeHint() const { return pill_->minimumSizeHint(); }

void StatusPillButton::resizeEvent(QResizeEvent* event) {
  // Follows the height to match the pill's round ends: 24 px gives 12.
  setCornerRadius(height() / 2);
  Tappable::resizeEvent(event);
}

void StatusPillButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Painted beneath the child pill, whose translucent fill lets the tint show through.
  paintInteraction(painter, roundedShape());
}

}  // namespace brisvale
