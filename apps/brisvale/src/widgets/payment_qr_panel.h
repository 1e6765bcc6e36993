#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace brisvale {

class PlainLabel;

// The modules of a QR symbol: `width` x `width`, row by row, true for dark.
struct QrMatrix {
  int width = 0;
  std::vector<bool> dark;

  bool isDark(int x, int y) const { return dark[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const QrMatrix&) const = default;
};

// The QR symbol of the UTF-8 bytes of `payload` (taken as it stands), error correction level L,
// the smallest version that holds it; none for an empty payload or one too long for any
// version.
std::optional<QrMatrix> encodeQrMatrix(const QString& payload);

// The QR code of one square box: dark modules on a white box with corners of radius 12 and a
// quiet margin of at least 12 around the code. Each module is a whole number of device pixels
// (at any pixel ratio), the code centred in the box, so the code stays crisp and scannable.
class QrCodeView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCornerRadius = 12;
  static constexpr int kQuietMargin = 12;

  explicit QrCodeView(int side, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(QrCodeView)

  void setMatrix(std::optional<QrMatrix> matrix);
  const std::optional<QrMatrix>& matrix() const { return matrix_; }

  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int side_;
  std::optional<QrMatrix> matrix_;
};

// A QR code of a payload with an optional caption above it, `side` logical pixels square. A
// blank payload (or one no QR version holds) shows nothing: the panel hides itself.
class PaymentQrPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit PaymentQrPanel(int side, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PaymentQrPanel)

  // The payload is trimmed; a blank caption is left out.
  void setContent(const QString& payload, const QString& caption);
  const QString& payload() const { return payload_; }
  QrCodeView& code() const { return *code_; }

 private:
  QString payload_;
  PlainLabel* caption_;
  QrCodeView* code_;
};

}  // namespace brisvale
