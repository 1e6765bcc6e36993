#pragma once

#include <QWidget>

class QPainter;
class QRectF;

namespace brisvale {

// The page background of the theme over `rect`: a dark diagonal gradient with two soft glows,
// the main accent near the top right corner and the second accent near the bottom left.
void paintAppBackground(QPainter& painter, const QRectF& rect);

// A widget that paints the page background behind its children.
class GradientBackground final : public QWidget {
  Q_OBJECT

 public:
  explicit GradientBackground(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(GradientBackground)

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brisvale
