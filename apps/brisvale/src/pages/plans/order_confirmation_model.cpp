/*
 * Builds the text of the confirmation from the values passed in, with no changing state of its
 * own. buildOrderConfirmationView fills the region, scope and flag only for personal and team
 * lines, then the price, the period, five detail rows and the button. Small helpers choose the
 * wording by product kind and put a dash where there is nothing to say. The page calls it again on
 * each redraw, which is how a new order id or busy state reaches the screen.
 */
#include "pages/plans/order_confirmation_model.h"

#include "models/dedicated_region_keys.h"
#include "pages/plans/dedicated_region_labels.h"
#include "pages/plans/purchase_labels.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

const QString kDash = QStringLiteral("—");

QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

bool isLine(PurchaseProductKind kind) { return kind != PurchaseProductKind::shared; }

}  // namespace

QString orderAccountLabel(const std::optional<UserInfo>& user) {
  if (!user || user->authStatus != AuthStatus::authenticated) return kDash;
  if (user->email) return *user->email;
  if (user->phoneMasked) return *user->phoneMasked;
  return user->displayName;
}

QString confirmButtonLabel(PurchaseProductKind kind, const AppLocalizations& l10n) {
  return isLine(kind) ? pick(l10n, u"确认并提交", u"Confirm & submit") : pick(l10n, u"确认并支付", u"Confirm & pay");
}

QString activationLabel(PurchaseProductKind kind, const AppLocalizations& l10n) {
  return isLine(kind) ? pick(l10n, u"提交开通申请", u"Submit activation request") : kDash;
}

OrderConfirmationView buildOrderConfirmationView(const PurchaseFlowContext& context,
                                                 const std::optional<UserInfo>& user, const DedicatedCatalog* catalog,
                                                 const AppLocalizations& l10n, bool submitting,
                                                 std::optional<qint64> createdOrderId) {
  OrderConfirmationView view;
  view.title = pick(l10n, u"确认订单", u"Confirm order");
  if (isLine(context.kind)) {
    view.regionLabel = context.regionCode ? dedicatedRegionDisplayLabel(l10n, *context.regionCode, catalog) : kDash;
    // The flag is set only inside this branch, because the page draws it in the same row as the
    // scope pill.
    if (context.regionScope) {
      view.scopeLabel = localizedDedicatedScopeLabel(l10n, context.regionScope);
      const QString country =
          context.regionCode ? catalogCountryCodeForRegion(catalog, *context.regionCode) : QString();
      const QString flag = countryCodeFlagEmoji(country);
      // The globe stands for a code without a flag; flag stays unset then, and the page hides its
      // label.
      if (flag != u"🌐") view.flag = flag;
    }
  }
  view.price = priceLabel(context, l10n);
  view.period = periodLabel(context, l10n);
  // The page pairs these with its five prepared rows by index, so a sixth entry would not be
  // drawn. The last value is the order id once it exists, such as 42, and the placeholder before
  // that.
  view.rows = {
      {QStringLiteral("orderDetail.plan"), pick(l10n, u"产品类型", u"Plan"), productTypeLabel(context, l10n)},
      {QStringLiteral("orderDetail.period"), pick(l10n, u"套餐周期", u"Billing period"), view.period},
      {QStringLiteral("orderDetail.account"), pick(l10n, u"当前账号", u"Account"), orderAccountLabel(user)},
      {QStringLiteral("orderDetail.activation"), pick(l10n, u"开通方式", u"Activation"),
       activationLabel(context.kind, l10n)},
      {QStringLiteral("orderDetail.orderNo"), pick(l10n, u"订单编号", u"Order no."),
       createdOrderId ? QString::number(*createdOrderId) : pick(l10n, u"提交后生成", u"Assigned after submit")},
  };
  view.buttonLabel = confirmButtonLabel(context.kind, l10n);
  view.busy = submitting;
  return view;
}

}  // namespace brisvale
