// What the order confirmation shows, in both languages: the hero card, the five rows, the
// account text and the button while a request runs.

#include <gtest/gtest.h>

#include "pages/plans/order_confirmation_model.h"
#include "plans_test_support.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks two pure functions: orderAccountLabel, which picks the text naming the account, and
// buildOrderConfirmationView, which turns a purchase flow into the texts of the confirmation. One
// dedicated line and one shared plan are set up once and used for both languages. The builder is
// then called with different regions, catalogues, busy flags and order ids to show which part of
// the view each of them changes.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// The display name is always filled in, so a test can see it being used when both contact fields
// are missing.
UserInfo user(std::optional<QString> email, std::optional<QString> phone,
              AuthStatus status = AuthStatus::authenticated) {
  UserInfo info;
  info.displayName = u"Lin"_s;
  info.authStatus = status;
  info.email = std::move(email);
  info.phoneMasked = std::move(phone);
  return info;
}

TEST(OrderConfirmationModelTest, AccountLabel) {
  EXPECT_EQ(orderAccountLabel(std::nullopt), u"—"_s);
  EXPECT_EQ(orderAccountLabel(UserInfo::guest()), u"—"_s);
  // The guest status wins over the contact fields. For a signed-in user the order is email, then
  // masked phone, then display name.
  EXPECT_EQ(orderAccountLabel(user(u"a@b.example"_s, u"138****0000"_s, AuthStatus::guest)), u"—"_s);
  EXPECT_EQ(orderAccountLabel(user(u"a@b.example"_s, u"138****0000"_s)), u"a@b.example"_s);
  EXPECT_EQ(orderAccountLabel(user(std::nullopt, u"138****0000"_s)), u"138****0000"_s);
  EXPECT_EQ(orderAccountLabel(user(std::nullopt, std::nullopt)), u"Lin"_s);
}

TEST(OrderConfirmationModelTest, LineAndSharedPlanInBothLanguages) {
  // Passed to the builder by address, so it has to outlive the calls in the loop.
  const DedicatedCatalog catalog = testing::fullCatalog();
  const PurchaseFlowContext line{PurchaseProductKind::personal, std::nullopt,
                                 testing::sampleProduct("dedi_personal_overseas_1m", "personal", "overseas", 30, 2999),
                                 u"vultr-sg-1"_s, DedicatedRegionGroup::international};
  const PurchaseFlowContext shared{PurchaseProductKind::shared, testing::samplePlan("public_1m", 999), std::nullopt,
                                   std::nullopt, std::nullopt};
  for (const bool zh : {true, false}) {
    SCOPED_TRACE(zh ? "zh" : "en");
    const AppLocalizations& l10n = zh ? static_cast<const AppLocalizations&>(kZh) : kEn;
    const OrderConfirmationView idle =
        buildOrderConfirmationView(line, std::nullopt, &catalog, l10n, false, std::nullopt);
    EXPECT_EQ(idle.title, zh ? u"确认订单"_s : u"Confirm order"_s);
    EXPECT_EQ(idle.regionLabel, zh ? u"新加坡"_s : u"Singapore"_s);
    EXPECT_EQ(idle.flag, u"🇸🇬"_s);
    EXPECT_EQ(idle.scopeLabel, zh ? u"国际线路"_s : u"International"_s);
    // The sample product costs 2999 cents, which is shown as $29.99.
    EXPECT_EQ(idle.price, u"$29.99"_s);
    EXPECT_EQ(idle.buttonLabel, zh ? u"确认并提交"_s : u"Confirm & submit"_s);
    EXPECT_FALSE(idle.busy);
    // Collecting the rows into lists checks their number and order along with their texts.
    QStringList labels, values;
    for (const OrderDetailRow& row : idle.rows) {
      labels.append(row.label);
      values.append(row.value);
    }
    const QStringList zhLabels{u"产品类型"_s, u"套餐周期"_s, u"当前账号"_s, u"开通方式"_s, u"订单编号"_s};
    const QStringList enLabels{u"Plan"_s, u"Billing period"_s, u"Account"_s, u"Activation"_s, u"Order no."_s};
    EXPECT_EQ(labels, zh ? zhLabels : enLabels);
    // The dash in third place is the account, since no user is passed in. The 30 days of the
    // product are worded as one month.
    const QStringList zhValues{u"个人专属线路"_s, u"1 个月"_s, u"—"_s, u"提交开通申请"_s, u"提交后生成"_s};
    const QStringList enValues{u"Personal Line"_s, u"1 month"_s, u"—"_s, u"Submit activation request"_s,
                               u"Assigned after submit"_s};
    EXPECT_EQ(values, zh ? zhValues : enValues);

    const OrderConfirmationView busy = buildOrderConfirmationView(line, std::nullopt, &catalog, l10n, true, 4021);
    EXPECT_TRUE(busy.busy);
    // With an order id the last row shows 4021 in place of the text that promises a number after
    // submitting.
    EXPECT_EQ(busy.rows.last().value, u"4021"_s);

    // Neither a region nor a catalogue is given: the region shows a dash, while the scope is left
    // out altogether.
    const OrderConfirmationView noRegion =
        buildOrderConfirmationView({line.kind, std::nullopt, line.dedicatedProduct, std::nullopt, std::nullopt},
                                   std::nullopt, nullptr, l10n, false, std::nullopt);
    EXPECT_EQ(noRegion.regionLabel, u"—"_s);
    EXPECT_FALSE(noRegion.scopeLabel);

    const OrderConfirmationView plan =
        buildOrderConfirmationView(shared, std::nullopt, nullptr, l10n, false, std::nullopt);
    EXPECT_FALSE(plan.regionLabel);  // no region part in a shared plan's hero card
    // A shared plan's button speaks of paying, whereas the dedicated line's button above speaks of
    // submitting.
    EXPECT_EQ(plan.buttonLabel, zh ? u"确认并支付"_s : u"Confirm & pay"_s);
    EXPECT_EQ(plan.rows[3].value, u"—"_s);  // nothing is activated: this channel sells no shared plans
  }
}

}  // namespace
}  // namespace brisvale
