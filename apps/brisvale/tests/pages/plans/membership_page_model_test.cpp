// What the plans screen shows for the membership, the plan list and its dedicated load, in
// both languages: each area's loading, failure and value on its own.

#include <gtest/gtest.h>

#include "pages/plans/membership_page_model.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Feeds buildMembershipPageView with hand-made inputs and compares the texts, phases and cards of
// the view it returns. The membership and the shared plans arrive as an AreaValue holding a phase,
// a value and an error text; the dedicated part arrives as a MembershipDedicatedState with its own
// loading flag, error, products and orders. The tests vary these inputs separately, so a failure
// in one area must leave the others as they were. No store, network or event loop takes part.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;
// A fixed instant keeps the results independent of the clock. The dereference relies on the
// literal parsing.
const platform::UtcTime kNow = *platform::parseIso(u"2026-05-10T10:00:00Z");

DedicatedProduct product(QString code, QString type) {
  DedicatedProduct p;
  p.productCode = std::move(code);
  p.dedicatedType = std::move(type);
  p.durationDays = 30;
  p.priceCents = 2999;
  return p;
}

// The pending_payment status is what turns the card of the matching product into a pending one.
DedicatedOrder pendingOrder(QString code) {
  DedicatedOrder order;
  order.productCode = std::move(code);
  order.status = u"pending_payment"_s;
  return order;
}

// The failed-refresh flag follows from lastError: passing a text sets the flag and carries the
// text, passing nothing leaves both unset. The phase stays ready either way, because a membership
// value is present.
AreaValue<CachedLoadState<MembershipInfo>> membershipValue(std::optional<QString> lastError = std::nullopt) {
  return {AreaPhase::ready,
          CachedLoadState<MembershipInfo>(MembershipInfo::signedOut(), lastError.has_value(), std::nullopt, lastError),
          {}};
}

AreaValue<QList<PlanInfo>> planValue(QList<PlanInfo> plans) { return {AreaPhase::ready, std::move(plans), {}}; }

PlanInfo plan(QString code, qint64 cents) {
  PlanInfo p;
  p.productCode = std::move(code);
  p.priceCents = cents;
  return p;
}

TEST(MembershipPageModelTest, AreasFailAndLoadIndependently) {
  // The dedicated part has no phase of its own in the input; the builder derives it, here failed
  // from loading being false while loadError is set.
  MembershipDedicatedState failed;
  failed.loading = false;
  failed.loadError = u"未登录"_s;
  const AreaValue<CachedLoadState<MembershipInfo>> membershipFailed{AreaPhase::failed, std::nullopt, u"boom"_s};
  // A default-constructed area counts as loading, as the check on view.shared.phase shows.
  const AreaValue<QList<PlanInfo>> plansLoading;
  for (const bool zh : {true, false}) {
    SCOPED_TRACE(zh ? "zh" : "en");
    // The cast gives both arms of the conditional a common base type; the two language classes
    // would not convert to one another.
    const AppLocalizations& l10n = zh ? static_cast<const AppLocalizations&>(kZh) : kEn;
    const MembershipPageView view = buildMembershipPageView(membershipFailed, plansLoading, failed, l10n, kNow);
    EXPECT_EQ(view.title, zh ? u"套餐"_s : u"Plans"_s);
    EXPECT_EQ(view.membership.phase, AreaPhase::failed);
    EXPECT_EQ(view.membership.retryTitle, zh ? u"会员状态加载失败"_s : u"Could not load membership status"_s);
    EXPECT_EQ(view.membership.errorText, u"boom"_s);
    EXPECT_EQ(view.shared.phase, AreaPhase::loading);
    EXPECT_EQ(view.dedicatedPhase, AreaPhase::failed);
    EXPECT_EQ(view.dedicatedRetryTitle, zh ? u"独享套餐加载失败"_s : u"Could not load dedicated plans"_s);
    EXPECT_EQ(view.dedicatedErrorText, u"未登录"_s);
    EXPECT_EQ(view.retryLabel, zh ? u"重试"_s : u"Retry"_s);
    EXPECT_EQ(view.hintText, zh ? u"可在线路页选择更多地区 选择地区后可继续下单 部分地区需要确认后开通"_s
                                : u"More locations are available on the Locations page Pick a location, then "
                                  u"continue to checkout Some locations require review before activation"_s);
    EXPECT_EQ(view.browseLabel, zh ? u"浏览线路"_s : u"Browse locations"_s);
    EXPECT_EQ(view.ordersLabel, zh ? u"查看订单"_s : u"View orders"_s);
  }
}

TEST(MembershipPageModelTest, CachedMembershipAfterAFailedRefreshShowsTheStaleHint) {
  const MembershipPageView view = buildMembershipPageView(membershipValue(u"网络异常，已显示上次会员状态"_s),
                                                          planValue({}), MembershipDedicatedState{}, kZh, kNow);
  EXPECT_EQ(view.membership.staleText, u"网络异常，已显示上次会员状态"_s);
  // The card is still built from the cached value, so the failed refresh adds a hint and does not
  // replace the content.
  EXPECT_EQ(view.membership.card.title, u"未开通会员"_s);
  EXPECT_FALSE(buildMembershipPageView(membershipValue(), planValue({}), {}, kZh, kNow).membership.staleText);
}

TEST(MembershipPageModelTest, SharedPlans) {
  for (const bool zh : {true, false}) {
    SCOPED_TRACE(zh ? "zh" : "en");
    const AppLocalizations& l10n = zh ? static_cast<const AppLocalizations&>(kZh) : kEn;
    // The plan list is not empty, but neither entry becomes a card, so the empty text must depend
    // on what is left after filtering and not on the length of the input.
    const MembershipPageView onlyFree = buildMembershipPageView(
        membershipValue(), planValue({plan(u"free"_s, 0), plan(u"trial"_s, 0)}), {}, l10n, kNow);
    EXPECT_EQ(onlyFree.shared.title, zh ? u"公共节点"_s : u"Public nodes"_s);
    EXPECT_EQ(onlyFree.shared.emptyText,
              zh ? u"暂无可展示公共套餐，请稍后重试。"_s : u"No shared plans to show. Try again later."_s);
    EXPECT_TRUE(onlyFree.shared.cards.isEmpty());
    const MembershipPageView two = buildMembershipPageView(
        membershipValue(), planValue({plan(u"public_1m"_s, 999), plan(u"public_12m"_s, 7999)}), {}, l10n, kNow);
    EXPECT_FALSE(two.shared.emptyText);
    EXPECT_EQ(two.shared.cards.size(), 2);
    EXPECT_EQ(two.shared.sharedItems.size(), 2);
    const AreaValue<QList<PlanInfo>> failed{AreaPhase::failed, std::nullopt, u"HTTP 502"_s};
    const MembershipPageView error = buildMembershipPageView(membershipValue(), failed, {}, l10n, kNow);
    EXPECT_EQ(error.shared.retryTitle, zh ? u"公共套餐加载失败"_s : u"Could not load shared plans"_s);
    EXPECT_EQ(error.shared.errorText, u"HTTP 502"_s);
  }
}

TEST(MembershipPageModelTest, DedicatedSectionsWithPendingCardsAndNoEmptyGroup) {
  MembershipDedicatedState dedicated;
  dedicated.loading = false;
  dedicated.products = {product(u"dedi_personal_overseas_1m"_s, u"personal"_s),
                        product(u"dedi_personal_domestic_1m"_s, u"personal"_s),
                        product(u"dedi_team_other"_s, u"team"_s)};  // not one of the team codes
  // The code is padded and in upper case on purpose: it must still match the lower-case product
  // code above.
  dedicated.orders = {pendingOrder(u" DEDI_PERSONAL_OVERSEAS_1M "_s)};
  const MembershipPageView view = buildMembershipPageView(membershipValue(), planValue({}), dedicated, kEn, kNow);
  EXPECT_EQ(view.dedicatedPhase, AreaPhase::ready);
  ASSERT_EQ(view.dedicated.size(), 1);  // no team section at all
  const ProductSectionView& personal = view.dedicated[0];
  EXPECT_EQ(personal.title, u"Personal dedicated"_s);
  ASSERT_EQ(personal.cards.size(), 2);
  EXPECT_EQ(personal.dedicatedItems[0].productCode, u"dedi_personal_domestic_1m"_s);  // the matrix order
  // The overseas product was listed first but is sorted second, so cards[0] is the domestic line
  // without an order and cards[1] is the overseas line with the pending one.
  EXPECT_TRUE(personal.cards[0].tappable());
  EXPECT_TRUE(personal.cards[1].pending);
  EXPECT_FALSE(personal.cards[1].tappable());
  EXPECT_EQ(personal.cards[1].activationBadge.text, u"Pending review"_s);
}

}  // namespace
}  // namespace brisvale
