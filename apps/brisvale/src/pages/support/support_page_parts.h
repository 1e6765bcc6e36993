#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QWidget>

#include "widgets/tappable.h"

namespace brisvale {

class AppBar;
class ScrollBody;
class StatusPill;

// Parts the Chinese-only support screens (announcements and tickets) share.
namespace support_parts {

// The app bar: the title, the back label "返回" and a refresh button (always enabled) named
// `refreshKey` that runs `refresh`.
AppBar* appBarWithRefresh(const QString& title, TapAction refresh, QStringView refreshKey);
// The scrolling column of the help centre and the About screen: its content keeps
// purchasePagePadding of the available width.
ScrollBody* widthPaddedScrollBody();
// A column without margins.
QWidget* column(const QList<QWidget*>& children, int spacing);
// The ticket status pill of the list and the detail, and its update in place.
StatusPill* ticketStatusPill(const QString& status);
void applyTicketStatus(StatusPill& pill, const QString& status);

}  // namespace support_parts

}  // namespace brisvale
