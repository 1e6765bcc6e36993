// What the user reads for each commerce error code, in both languages.

#include <gtest/gtest.h>

#include "pages/plans/commerce_api_user_message.h"
#include "qt_printers.h"
#include "services/commerce_api_exception.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// The exception's code alone should decide the text, so the rows vary nothing else. One code is
// the beginning of another, err_nowpayments_min_amount and its _unavailable form, and the two have
// different texts; a prefix match would mix them up.
TEST(CommerceApiUserMessageTest, TextByCode) {
  const AppLocalizationsZh zh;
  const AppLocalizationsEn en;
  // The fields zh and en hold the expected texts; the localizations of the same names are the
  // objects declared above.
  const struct {
    std::optional<QString> code;
    QString zh, en;
  } cases[] = {
      {u"err_commerce_disabled"_s, u"当前暂不支持此购买方式，请稍后再试。"_s,
       u"This purchase option is not available right now."_s},
      {u"err_commerce_product_unavailable"_s, u"该套餐暂不可购。"_s, u"This plan is not available right now."_s},
      {u"err_commerce_order_expired"_s, u"订单已过期。"_s, u"This order has expired."_s},
      {u"err_commerce_invalid_transition"_s, u"订单状态已更新，请刷新后重试。"_s,
       u"This order has already been updated. Refresh and try again."_s},
      {u"err_nowpayments_min_amount"_s, u"此套餐暂不支持 USDT 自动付款，请选择季卡或年卡。"_s,
       u"USDT automatic payment is not available for this plan. Please choose a quarterly or yearly plan."_s},
      {u"err_nowpayments_min_amount_unavailable"_s, u"暂时无法确认 USDT 最低付款金额，请稍后再试。"_s,
       u"We could not confirm the USDT minimum payment amount right now. Please try again later."_s},
      // Exact comparison: case and blanks matter; none and unknown codes read the generic text.
      {u"ERR_COMMERCE_DISABLED"_s, u"网络异常，请稍后重试。"_s, u"Something went wrong. Please try again later."_s},
      {u" err_commerce_disabled"_s, u"网络异常，请稍后重试。"_s, u"Something went wrong. Please try again later."_s},
      {u"err_other"_s, u"网络异常，请稍后重试。"_s, u"Something went wrong. Please try again later."_s},
      {std::nullopt, u"网络异常，请稍后重试。"_s, u"Something went wrong. Please try again later."_s},
  };
  for (const auto& c : cases) {
    // Names the failing row, with "(none)" for the one without a code.
    SCOPED_TRACE(c.code.value_or(u"(none)"_s).toStdString());
    // The server's own text and the status 422 are the same for each row, and "server text" is
    // never an expected result, so letting it through to the user would fail the test.
    const CommerceApiException error(u"server text"_s, c.code, 422);
    EXPECT_EQ(commerceApiUserMessage(zh, error), c.zh);
    EXPECT_EQ(commerceApiUserMessage(en, error), c.en);
  }
}

}  // namespace
}  // namespace brisvale
