/*
 * Maps a commerce error code to a sentence for the user by searching a fixed table, with a general
 * message as the fallback. The exception overload just extracts the code and passes it on.
 */
#include "pages/plans/commerce_api_user_message.h"

namespace brisvale {

namespace {

// Plain UTF-16 pointers let the table be constexpr; QStrings are made only for the entry that
// matches.
struct CodeText {
  const char16_t* code;
  const char16_t* zh;
  const char16_t* en;
};

constexpr CodeText kTexts[] = {
    {u"err_commerce_disabled", u"当前暂不支持此购买方式，请稍后再试。",
     u"This purchase option is not available right now."},
    {u"err_commerce_product_unavailable", u"该套餐暂不可购。", u"This plan is not available right now."},
    {u"err_commerce_order_expired", u"订单已过期。", u"This order has expired."},
    {u"err_commerce_invalid_transition", u"订单状态已更新，请刷新后重试。",
     u"This order has already been updated. Refresh and try again."},
    {u"err_nowpayments_min_amount", u"此套餐暂不支持 USDT 自动付款，请选择季卡或年卡。",
     u"USDT automatic payment is not available for this plan. Please choose a quarterly or yearly plan."},
    {u"err_nowpayments_min_amount_unavailable", u"暂时无法确认 USDT 最低付款金额，请稍后再试。",
     u"We could not confirm the USDT minimum payment amount right now. Please try again later."},
};

}  // namespace

QString commerceApiUserMessageForCode(const AppLocalizations& l10n, const std::optional<QString>& code) {
  if (code) {
    for (const CodeText& entry : kTexts) {
      // Compares the whole code, so "err_nowpayments_min_amount" does not also catch its longer
      // "_unavailable" neighbour and the table's order does not matter.
      if (*code == QStringView(entry.code)) {
        return zhOrEn(l10n, QString::fromUtf16(entry.zh), QString::fromUtf16(entry.en));
      }
    }
  }
  return zhOrEn(l10n, QStringLiteral("网络异常，请稍后重试。"),
                QStringLiteral("Something went wrong. Please try again later."));
}

QString commerceApiUserMessage(const AppLocalizations& l10n, const CommerceApiException& error) {
  return commerceApiUserMessageForCode(l10n, error.code());
}

}  // namespace brisvale
