/*
 * Turns a raw status code into the Chinese or English text shown for it, by a linear search
 * through constant tables. Orders and dedicated lines have their own tables, as the same code can
 * read differently in each, but share one lookup; a code found in no row takes the table's
 * fallback.
 */
#include "pages/plans/order_status_labels.h"

#include <array>
#include <span>

#include "platform/core/text.h"

namespace brisvale {

namespace {

// Codes that share a label; unused places stay null.
struct StatusRow {
  std::array<const char16_t*, 4> codes;
  const char16_t* zh;
  const char16_t* en;
};

// A code stands in one row only. Keep it so: the lookup runs on after a match, so a later row
// would win.
constexpr StatusRow kOrderRows[] = {
    {{u"pending_payment", u"awaiting_payment"}, u"待支付", u"Pending payment"},
    {{u"pending_review", u"payment_submitted", u"manual_review"}, u"等待确认", u"Waiting for review"},
    {{u"confirmed"}, u"已确认", u"Confirmed"},
    {{u"provisioning", u"setting_up"}, u"开通中", u"Setting up"},
    {{u"paid"}, u"已支付", u"Paid"},
    {{u"active", u"ready", u"approved", u"fulfilling"}, u"已开通", u"Active"},
    {{u"failed"}, u"支付失败", u"Payment failed"},
    {{u"rejected"}, u"未通过", u"Not approved"},
    {{u"unavailable"}, u"暂未开放", u"Not available yet"},
    {{u"cancelled", u"canceled"}, u"已取消", u"Cancelled"},
    {{u"expired"}, u"已过期", u"Expired"},
};
constexpr StatusRow kOrderFallback{{}, u"等待确认", u"Waiting for review"};

// "pending" is listed here and reads "Setting up"; as an order status it is unlisted and reads
// "Waiting for review".
constexpr StatusRow kInstanceRows[] = {
    {{u"active", u"ready"}, u"已开通", u"Active"},
    {{u"provisioning", u"setting_up", u"pending"}, u"开通中", u"Setting up"},
    {{u"unavailable"}, u"暂未开放", u"Not available yet"},
    {{u"cancelled", u"canceled"}, u"已取消", u"Cancelled"},
};
constexpr StatusRow kInstanceFallback{{}, u"开通中", u"Setting up"};

QString labelOf(const AppLocalizations& l10n, const QString& status, std::span<const StatusRow> rows,
                const StatusRow& fallback) {
  // " Canceled " becomes "canceled" and so reads "Cancelled". The table codes must therefore be in
  // lower case, without outer spaces.
  const QString code = platform::trimWs(status).toLower();
  const StatusRow* match = &fallback;
  for (const StatusRow& row : rows) {
    for (const char16_t* c : row.codes) {
      if (c != nullptr && code == QStringView(c)) match = &row;
    }
  }
  return QString::fromUtf16(isZh(l10n) ? match->zh : match->en);
}

}  // namespace

QString friendlyOrderStatusLabel(const AppLocalizations& l10n, const QString& status) {
  return labelOf(l10n, status, kOrderRows, kOrderFallback);
}

QString friendlyInstanceStatusLabel(const AppLocalizations& l10n, const QString& status) {
  return labelOf(l10n, status, kInstanceRows, kInstanceFallback);
}

}  // namespace brisvale
