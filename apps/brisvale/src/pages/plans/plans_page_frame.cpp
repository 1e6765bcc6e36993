/*
 * Fills the page edge to edge with the scaffold and, on a resize, refits the padding before
 * reporting a change between narrow and wide.
 */
#include "pages/plans/plans_page_frame.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "pages/plans/purchase_labels.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/scroll_body.h"

namespace brisvale {

PlansPageFrame::PlansPageFrame(QWidget* parent)
    : QWidget(parent), appBar_(new AppBar), body_(new ScrollBody(nullptr, AppThemeTokens::kSectionGap)) {
  // Width 0 stands in until the first resize event brings the real one.
  scaffold_ = new GradientScaffold(appBar_, body_, purchasePagePadding(0));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
}

QMargins PlansPageFrame::padding() const { return scaffold_->padding(); }

void PlansPageFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scaffold_->setPadding(purchasePagePadding(event->size().width()));
  // Resizing from 800 to 900 emits nothing; from 800 to 699 emits false.
  if (isWide() != wide_) {
    wide_ = isWide();
    emit wideChanged(wide_);
  }
}

}  // namespace brisvale
