#include "widgets/plain_label.h"

namespace brisvale {

PlainLabel::PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  QLabel::setTextFormat(Qt::PlainText);
  QLabel::setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Its own text colour also inside a tappable card or row (whose role would be ButtonText).
  setForegroundRole(QPalette::WindowText);
  setText(text);
}

PlainLabel::PlainLabel(const QString& text, AppTextStyle style, QWidget* parent) : PlainLabel(text, parent) {
  setTextStyle(style);
}

void PlainLabel::setTextStyle(AppTextStyle style) {
  style_ = style;
  applyTextStyle(*this, style);
}

}  // namespace brisvale
