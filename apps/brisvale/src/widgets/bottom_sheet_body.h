#pragma once

#include <QWidget>

namespace brisvale {

class ScrollBody;

// The body of a bottom sheet whose content may be taller than the window: a drag handle on
// top, then the content in a scrolling column. The sheet takes the height the content needs
// (OverlayHost caps it at nine tenths of the window); what does not fit scrolls. Show it with
// OverlayHost::showBottomSheet; a tap outside or Escape closes it.
class BottomSheetBody final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHandleWidth = 36;
  static constexpr int kHandleHeight = 4;

  // Takes ownership of `content`; `padding` goes around it inside the scrolling column.
  explicit BottomSheetBody(QWidget* content, QMargins padding = QMargins(20, 4, 20, 8), QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(BottomSheetBody)

  QWidget& content() const { return *content_; }
  ScrollBody& scroll() const { return *scroll_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
  QWidget* handle_;
  ScrollBody* scroll_;
  QMargins padding_;
};

}  // namespace brisvale
