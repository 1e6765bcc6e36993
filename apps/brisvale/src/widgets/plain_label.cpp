#include "widgets/plain_label.h"

namespace brisvale {

PlainLabel::PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  QLabel::setTextFormat(Qt::PlainText);
  QLabel::setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::NoTextInteraction);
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
