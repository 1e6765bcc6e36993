#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace brisvale {

// Items in rows of equal cells, in the order added, whose number per row and shape follow the
// layout's own width (not the window's): the rule gives the columns and the cell aspect
// (width / height) for the width there is. Height follows the width (heightForWidth). Hidden
// widgets take no cell. No scrolling of its own.
class AspectGridLayout final : public QLayout {
  Q_OBJECT

 public:
  struct Shape {
    int columns = 1;
    qreal aspect = 1.0;  // cell width / cell height
    bool operator==(const Shape&) const = default;
  };
  using ShapeRule = std::function<Shape(int width)>;

  explicit AspectGridLayout(ShapeRule rule, QWidget* parent = nullptr, int spacing = 10);
  ~AspectGridLayout() override;
  Q_DISABLE_COPY_MOVE(AspectGridLayout)

  // The shape at `width` (the width inside the margins).
  Shape shapeForWidth(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect`; moves them only when `apply`. Returns the height used.
  int arrange(const QRect& rect, bool apply) const;

  ShapeRule rule_;
  QList<QLayoutItem*> items_;
  int spacing_;
};

}  // namespace brisvale
