/*
 * Provides the building blocks the support screens share: an app bar with refresh, a plain column,
 * a scroll body whose margins follow its width, and the status pill. Functions that return a
 * pointer create a widget without a parent, so the caller must put it into a layout or another
 * owner.
 */
#include "pages/support/support_page_parts.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "pages/plans/purchase_labels.h"
#include "pages/support/help_center_labels.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/scroll_body.h"
#include "widgets/status_pill.h"

namespace brisvale::support_parts {

AppBar* appBarWithRefresh(const QString& title, TapAction refresh, QStringView refreshKey) {
  auto* bar = new AppBar(title);
  bar->setBackLabel(QStringLiteral("返回"));
  auto* button = new IconButton(AppIcons::refresh, QStringLiteral("刷新"));
  setAutomationKey(*button, refreshKey);
  button->setAction(std::move(refresh));
  bar->addAction(button);
  return bar;
}

// The layout already belongs to `box`, so adding a child also makes `box` its parent and owner.
QWidget* column(const QList<QWidget*>& children, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* child : children) layout->addWidget(child);
  return box;
}

namespace {

// Sets the content margins of a scroll body from the width of its viewport.
class WidthPadding final : public QObject {
 public:
  // Being a child of the scroll body, the filter is deleted with it and the reference cannot
  // outlive its target.
  explicit WidthPadding(ScrollBody& scroll) : QObject(&scroll), scroll_(scroll) {
    scroll.viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      scroll_.contentLayout().setContentsMargins(purchasePagePadding(scroll_.viewport()->width()));
    }
    // The event is passed on, not consumed, so the viewport still handles its own resize.
    return QObject::eventFilter(watched, event);
  }

 private:
  ScrollBody& scroll_;
};

}  // namespace

ScrollBody* widthPaddedScrollBody() {
  auto* scroll = new ScrollBody;
  // Gives the content margins for width 0 until the first resize event brings the real width.
  scroll->contentLayout().setContentsMargins(purchasePagePadding(0));
  new WidthPadding(*scroll);
  return scroll;
}

StatusPill* ticketStatusPill(const QString& status) {
  // The qualified name is needed: the function of the same name in this namespace would hide the
  // one that returns the look.
  const TicketStatusPillLook look = brisvale::ticketStatusPill(status);
  return new StatusPill(look.label, look.colour, look.icon);
}

// Changes the existing pill, so it keeps its place in the layout when a ticket is loaded again.
void applyTicketStatus(StatusPill& pill, const QString& status) {
  const TicketStatusPillLook look = brisvale::ticketStatusPill(status);
  pill.setLabel(look.label);
  pill.setColour(look.colour);
  pill.setIcon(look.icon);
}

}  // namespace brisvale::support_parts
