#pragma once

#include <QLayout>
#include <QList>

namespace brisvale {

// Items in rows, left to right in the order added, wrapping to a new row when the next one
// does not fit; each row aligned to the start or to the end. Rows are as high as their
// tallest item, items keep their size hints (an item wider than the whole width gets the
// whole width). Height follows the width (heightForWidth), so a flow inside a column grows
// as it wraps. Hidden widgets take no place.
class FlowLayout final : public QLayout {
  Q_OBJECT

 public:
  enum class Alignment { start, end };

  explicit FlowLayout(QWidget* parent = nullptr, Alignment alignment = Alignment::start, int horizontalSpacing = 8,
                      int verticalSpacing = 8);
  ~FlowLayout() override;
  Q_DISABLE_COPY_MOVE(FlowLayout)

  void setRowAlignment(Alignment alignment);
  Alignment rowAlignment() const { return alignment_; }
  int horizontalSpacing() const { return horizontalSpacing_; }
  int verticalSpacing() const { return verticalSpacing_; }
  // The number of rows at `width` (for tests and callers that style a wrapped flow).
  int rowCountForWidth(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect`; moves them only when `apply`. Returns the height used.
  int arrange(const QRect& rect, bool apply, int* rows = nullptr) const;

  QList<QLayoutItem*> items_;
  Alignment alignment_;
  int horizontalSpacing_;
  int verticalSpacing_;
};

}  // namespace brisvale
