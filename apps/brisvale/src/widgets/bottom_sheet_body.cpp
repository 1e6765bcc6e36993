#include "widgets/bottom_sheet_body.h"

#include <QPainter>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/scroll_body.h"

namespace brisvale {

namespace {

constexpr int kHandleGap = 12;  // below the handle

// The grip at the top of a sheet.
class DragHandle final : public QWidget {
 public:
  explicit DragHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(BottomSheetBody::kHandleWidth, BottomSheetBody::kHandleHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("bottomSheet.handle"));
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppThemeTokens::withOpacity(AppThemeTokens::mutedText(), 45));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }
};

int heightAt(const QWidget& widget, int width) {
  return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

}  // namespace

BottomSheetBody::BottomSheetBody(QWidget* content, QMargins padding, QWidget* parent)
    : QWidget(parent),
      content_(content),
      handle_(new DragHandle(this)),
      scroll_(new ScrollBody(this, 0)),
      padding_(padding) {
  setObjectName(QStringLiteral("bottomSheet.body"));
  scroll_->contentLayout().setContentsMargins(padding);
  scroll_->addWidget(content);
  // Placed by hand (no layout): the sheet asks this widget, not a layout, for its height.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BottomSheetBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  handle_->move((width() - kHandleWidth) / 2, 0);
  const int top = kHandleHeight + kHandleGap;
  scroll_->setGeometry(0, top, width(), std::max(0, height() - top));
}

int BottomSheetBody::heightForWidth(int width) const {
  const int inner = std::max(0, width - padding_.left() - padding_.right());
  return kHandleHeight + kHandleGap + padding_.top() + heightAt(*content_, inner) + padding_.bottom();
}

QSize BottomSheetBody::sizeHint() const {
  const int width = std::max(content_->sizeHint().width() + padding_.left() + padding_.right(), 320);
  return {width, heightForWidth(width)};
}

}  // namespace brisvale
