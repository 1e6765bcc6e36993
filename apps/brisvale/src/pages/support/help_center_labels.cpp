/*
 * Maps backend codes to Chinese texts through two constant tables searched by one exact-match
 * lookup, and turns request failures into the text to show. A missed lookup is a null pointer,
 * which the callers resolve differently: a category falls back to a fixed text, a status to its
 * raw code.
 */
#include "pages/support/help_center_labels.h"

#include <utility>

#include "platform/async/handle_error.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

struct Label {
  const char16_t* code;
  const char16_t* text;
};

constexpr Label kCategories[] = {
    {u"connect_failed", u"连接失败"}, {u"slow", u"速度慢"},         {u"webpage_failed", u"网页打不开"},
    {u"video_stuck", u"视频卡顿"},    {u"disconnect", u"频繁断开"}, {u"account", u"账户问题"},
    {u"billing", u"会员/计费"},       {u"other", u"其他"},
};

constexpr Label kStatuses[] = {
    {u"open", u"待处理"},     {u"in_progress", u"处理中"}, {u"waiting_user", u"等待您回复"},
    {u"resolved", u"已解决"}, {u"closed", u"已关闭"},
};

// N is deduced from the array, so the scan covers the whole table without an end marker. The
// pointer returned refers to a string literal and stays valid for the whole run.
template <std::size_t N>
const char16_t* find(const Label (&labels)[N], const QString& code) {
  for (const Label& label : labels) {
    if (code == QStringView(label.code)) return label.text;
  }
  return nullptr;
}

}  // namespace

const QStringList& ticketCategories() {
  // Built from kCategories on the first call and kept, so reordering that table reorders the form.
  static const QStringList categories = [] {
    QStringList codes;
    for (const Label& label : kCategories) codes.append(QString::fromUtf16(label.code));
    return codes;
  }();
  return categories;
}

QString helpCenterApiErrorMessage(const HelpCenterApiException& error) {
  const QString code = error.code().value_or(QString());
  if (code == u"err_support_ticket_rate_limited") {
    const std::optional<qint64>& seconds = error.retryAfter();
    // 30 gives "请 30 秒后再试"; an absent, zero or negative wait falls through to the text without a
    // number.
    if (seconds && *seconds >= 1) return QStringLiteral("提交过于频繁，请 %1 秒后再试").arg(*seconds);
    return QStringLiteral("提交过于频繁，请稍后再试");
  }
  if (code == u"err_ticket_closed") return QStringLiteral("工单已关闭，无法继续回复");
  if (code == u"err_help_center_url_forbidden") return QStringLiteral("内容不能包含网址");
  if (code == u"err_help_center_html_forbidden") return QStringLiteral("内容不能包含 HTML 标签");
  if (code == u"err_auth_required") return QStringLiteral("请先登录");
  return error.message();
}

std::function<QString(const std::exception_ptr&)> helpCenterErrorText(QString fallback) {
  // The closure owns its fallback text, so it can be kept and called after the caller's string is
  // gone.
  return [fallback = std::move(fallback)](const std::exception_ptr& failure) {
    return platform::handleError(
        failure, [](const HelpCenterApiException& error) { return helpCenterApiErrorMessage(error); },
        [&] { return fallback; });
  };
}

QString ticketCategoryLabel(const QString& category) {
  const char16_t* text = find(kCategories, category);
  return QString::fromUtf16(text != nullptr ? text : u"其他");
}

QString ticketStatusLabel(const QString& status) {
  const char16_t* text = find(kStatuses, status);
  return text != nullptr ? QString::fromUtf16(text) : status;
}

TicketStatusPillLook ticketStatusPill(const QString& status) {
  // "resolved" therefore still gets the accent colour with "已解决", and an unknown status its raw
  // code in the accent.
  const bool closed = status == u"closed";
  return {ticketStatusLabel(status), closed ? AppThemeTokens::mutedText() : AppThemeTokens::accent(),
          AppIcons::confirmationNumber};
}

}  // namespace brisvale
