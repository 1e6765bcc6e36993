/*
 * Encodes a payload as a QR module grid with libqrencode and paints it. PaymentQrPanel::setContent
 * trims the payload, encodes it and hands the grid to QrCodeView, which draws it at its next
 * paint. An empty result, from a blank payload or a failed encoding, also decides that the panel
 * hides.
 */
#include "widgets/payment_qr_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/text.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/plain_label.h"
#include "widgets/visibility.h"

namespace brisvale {

std::optional<QrMatrix> encodeQrMatrix(const QString& payload) {
  if (payload.isEmpty()) return std::nullopt;
  const QByteArray utf8 = payload.toUtf8();
  // Version 0: the smallest that fits (the encoder picks the densest modes); case-sensitive.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
  if (!code) return std::nullopt;
  QrMatrix matrix;
  matrix.width = code->width;
  matrix.dark.reserve(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
  // Bit 0 of each byte holds the module's colour and the other bits are encoder flags. The row by
  // row order is the one isDark indexes.
  for (int i = 0; i < code->width * code->width; ++i) matrix.dark.push_back((code->data[i] & 1) != 0);
  return matrix;
}

QrCodeView::QrCodeView(int side, QWidget* parent) : QWidget(parent), side_(side) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
}

void QrCodeView::setMatrix(std::optional<QrMatrix> matrix) {
  matrix_ = std::move(matrix);
  update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(box, Qt::white);
  if (!matrix_ || matrix_->width <= 0) return;

  // In device pixels, so every module has the same whole size at any pixel ratio.
  // (the painter's scale: the screen's ratio, or the image's when the widget is rendered).
  const qreal ratio = std::max<qreal>(1.0, painter.deviceTransform().m11());
  const int sidePx = static_cast<int>(std::floor(side_ * ratio));
  const int marginPx = static_cast<int>(std::ceil(kQuietMargin * ratio));
  // Rounding down keeps modules whole. Side 200 at ratio 1.5 with 29 modules: 300 pixels less two
  // margins of 18 leave 264, so a module is 9, the code 261 and its origin 19.
  const int modulePx = std::max(1, (sidePx - 2 * marginPx) / matrix_->width);
  const int codePx = modulePx * matrix_->width;
  const int originPx = (sidePx - codePx) / 2;
  // The scale undoes the pixel ratio, so one unit is one device pixel, and without antialiasing
  // the module edges stay sharp.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.scale(1.0 / ratio, 1.0 / ratio);
  const QColor ink(0xFF050712);
  for (int y = 0; y < matrix_->width; ++y) {
    for (int x = 0; x < matrix_->width; ++x) {
      if (matrix_->isDark(x, y)) {
        painter.fillRect(originPx + x * modulePx, originPx + y * modulePx, modulePx, modulePx, ink);
      }
    }
  }
}

PaymentQrPanel::PaymentQrPanel(int side, QWidget* parent)
    : QWidget(parent), caption_(new PlainLabel(QString(), AppTextStyle::bodySmall)), code_(new QrCodeView(side)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  caption_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(caption_, 0, Qt::AlignHCenter);
  layout->addWidget(code_, 0, Qt::AlignHCenter);
  // Hidden until setContent gets a payload that can be encoded.
  hide();
}

void PaymentQrPanel::setContent(const QString& payload, const QString& caption) {
  payload_ = platform::trimWs(payload);
  std::optional<QrMatrix> matrix = encodeQrMatrix(payload_);
  const bool shown = matrix.has_value();
  code_->setMatrix(std::move(matrix));
  // Trimming only tests for a blank caption; any other is shown with its spaces as given.
  const QString shownCaption = platform::trimWs(caption).isEmpty() ? QString() : caption;
  caption_->setText(shownCaption);
  setShown(*caption_, !shownCaption.isEmpty());
  // A panel not placed yet stays hidden: showing it would make it a window of its own.
  if (parentWidget() != nullptr || !shown) setVisible(shown);
}

}  // namespace brisvale
