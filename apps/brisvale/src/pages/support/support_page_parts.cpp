#include "pages/support/support_page_parts.h"

#include <QVBoxLayout>

#include "pages/support/help_center_labels.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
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

QWidget* column(const QList<QWidget*>& children, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* child : children) layout->addWidget(child);
  return box;
}

StatusPill* ticketStatusPill(const QString& status) {
  const TicketStatusPillLook look = brisvale::ticketStatusPill(status);
  return new StatusPill(look.label, look.colour, look.icon);
}

void applyTicketStatus(StatusPill& pill, const QString& status) {
  const TicketStatusPillLook look = brisvale::ticketStatusPill(status);
  pill.setLabel(look.label);
  pill.setColour(look.colour);
  pill.setIcon(look.icon);
}

}  // namespace brisvale::support_parts
