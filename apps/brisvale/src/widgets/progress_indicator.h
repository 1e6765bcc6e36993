#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace brisvale {

// The indeterminate circular progress indicator: an arc in the main accent turning while the
// widget is shown (AppMotion::loop, so screenshots show one still frame). 36 x 36 by default.
class ProgressIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultSize = 36;

  explicit ProgressIndicator(QWidget* parent = nullptr, int size = kDefaultSize);
  Q_DISABLE_COPY_MOVE(ProgressIndicator)

  void setColour(const QColor& colour);
  // The turn of the arc, from 0 to 1.
  qreal phase() const { return phase_; }
  bool isSpinning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation* spin_;
  QColor colour_;
  qreal phase_ = 0;
};

}  // namespace brisvale
