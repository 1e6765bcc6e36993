#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace brisvale {

// A spinning arc in the main accent (or a given colour), `diameter` square: the circular
// progress indicator of a loading area or a busy button. Turns through AppMotion (one still
// frame in screenshots) while shown.
class BusySpinner final : public QWidget {
  Q_OBJECT

 public:
  explicit BusySpinner(int diameter = 28, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(BusySpinner)

  void setColour(const QColor& colour);
  QColor colour() const { return colour_; }
  bool isSpinning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor colour_;
  qreal phase_ = 0.3;
  QVariantAnimation* motion_;
};

// The thin indeterminate progress bar of a loading area: a 3 px track with a segment of the
// main accent sliding along it, as wide as it is given.
class LinearBusyBar final : public QWidget {
  Q_OBJECT

 public:
  explicit LinearBusyBar(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LinearBusyBar)

  bool isRunning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qreal phase_ = 0.3;
  QVariantAnimation* motion_;
};

}  // namespace brisvale
