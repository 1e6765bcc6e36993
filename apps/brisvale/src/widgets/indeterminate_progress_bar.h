#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace brisvale {

// A thin linear progress bar without a value: a segment that keeps sliding across a faint
// track while the bar is shown (AppMotion::loop: one still frame in static mode).
class IndeterminateProgressBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 4;

  explicit IndeterminateProgressBar(QWidget* parent = nullptr, const QColor& colour = QColor::fromRgba(0xFF00D4FF));
  Q_DISABLE_COPY_MOVE(IndeterminateProgressBar)

  qreal phase() const { return phase_; }
  bool isRunning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor colour_;
  qreal phase_ = 0;
  QVariantAnimation* loop_;
};

}  // namespace brisvale
