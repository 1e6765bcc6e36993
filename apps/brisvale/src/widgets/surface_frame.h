#pragma once

#include <QColor>
#include <QWidget>

namespace brisvale {

// A rounded panel painted by itself: a fill, a 1 px border and a corner radius, all corners or
// only the top two (bottom sheets). It carries no style sheet, so the widgets inside keep the
// plain (fast) style.
class SurfaceFrame final : public QWidget {
  Q_OBJECT

 public:
  enum class Corners { all, top };

  SurfaceFrame(QColor fill, QColor border, int radius, Corners corners = Corners::all, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SurfaceFrame)

  // The theme's card: the surface at 72 %, the hairline border, radius 20.
  static SurfaceFrame* card(QWidget* parent = nullptr);
  // Bottom sheets: the surface, the hairline border, the top corners rounded by 24.
  static SurfaceFrame* sheet(QWidget* parent = nullptr);
  // Dialog boxes: the surface, the hairline border, radius 24.
  static SurfaceFrame* dialog(QWidget* parent = nullptr);
  // Snack bars: a lighter surface, the hairline border, radius 10.
  static SurfaceFrame* snackBar(QWidget* parent = nullptr);

  const QColor& fill() const { return fill_; }
  const QColor& border() const { return border_; }
  void setBorder(const QColor& border);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
  int radius_;
  Corners corners_;
};

}  // namespace brisvale
