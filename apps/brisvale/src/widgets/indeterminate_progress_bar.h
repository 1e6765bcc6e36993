#pragma once

#include <QWidget>

class QVariantAnimation;

namespace brisvale {

// A thin linear progress bar without a known end: a segment in the main accent runs along a
// faint track, for ever (a loop of AppMotion: one fixed frame in still motion). 4 px high, as
// wide as it is given.
class IndeterminateProgressBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 4;

  explicit IndeterminateProgressBar(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(IndeterminateProgressBar)

  // Where the segment is in its run, 0 to 1.
  qreal phase() const { return phase_; }
  bool isRunning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation* loop_;
  qreal phase_ = 0;
};

}  // namespace brisvale
