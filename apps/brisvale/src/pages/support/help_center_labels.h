#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

#include "services/help_center_api_exception.h"

// The help-centre vocabulary of the backend in the Chinese texts of the announcement and ticket
// screens. Codes are compared exactly, case included. Pure.
namespace brisvale {

// The ticket categories in the order the new-ticket form offers them.
const QStringList& ticketCategories();

// The text a failed help-centre request shows, by the server's code: the rate limit with its
// seconds, a closed ticket, a link or markup in the text, a missing sign-in; for any other code
// (or none) the exception's own message.
QString helpCenterApiErrorMessage(const HelpCenterApiException& error);
// The text of what a help-centre request threw: helpCenterApiErrorMessage for a
// HelpCenterApiException, `fallback` for anything else.
std::function<QString(const std::exception_ptr&)> helpCenterErrorText(QString fallback);
// "连接失败" ... "会员/计费"; "其他" for "other" and any text outside the list.
QString ticketCategoryLabel(const QString& category);
// "待处理" ... "已关闭"; any other status as it came.
QString ticketStatusLabel(const QString& status);

// How the ticket status pill of the list and the detail looks.
struct TicketStatusPillLook {
  QString label;
  QColor colour;  // muted for exactly "closed", else the accent
  char16_t icon;  // the ticket
  bool operator==(const TicketStatusPillLook&) const = default;
};
TicketStatusPillLook ticketStatusPill(const QString& status);

}  // namespace brisvale
