#include "widgets/divider.h"

#include <QPainter>

namespace brisvale {

Divider::Divider(int indent, QColor colour, QWidget* parent) : QWidget(parent), indent_(indent), colour_(colour) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(QRect(indent_, 0, std::max(0, width() - indent_), 1), colour_);
}

}  // namespace brisvale
