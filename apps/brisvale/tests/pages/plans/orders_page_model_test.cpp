// The orders screen as values: the card texts and tones by status, the sections with their
// collapse toggles, the empty card, and the membership section the channel never shows (and
// what a commerce card does under a policy that shows it).

#include <gtest/gtest.h>

#include "pages/plans/orders_page.h"
#include "pages/plans/orders_page_model.h"
#include "qt_printers.h"
#include "widgets/app_icons.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Turns order and line data into the orders screen's view and checks the resulting values without
// drawing anything. Small helpers make the input records, inputWith() wraps them into an
// OrdersPanelInput under the channel's own policy, and panel() builds the English view from it.
// The later tests go through buildOrdersPageView, which adds the phase, the title and the
// filtering of membership orders by policy. One test swaps in a policy of its own to reach the
// membership cards the channel hides.
DedicatedOrder request(qint64 id, QString status, QString createdAt, QString type = u"personal"_s) {
  DedicatedOrder order;
  order.orderId = id;
  order.status = std::move(status);
  order.createdAt = std::move(createdAt);
  order.priceCents = 2999;
  order.dedicatedType = std::move(type);
  return order;
}

// The scope is the same for all lines made here; an empty expiry stands for a line without an end
// date.
DedicatedInstance line(QString type, QString status, QString expires = u"2026-07-01"_s) {
  DedicatedInstance instance;
  instance.dedicatedType = std::move(type);
  instance.status = std::move(status);
  instance.regionScope = u"overseas"_s;
  instance.expiresAtDisplay = std::move(expires);
  return instance;
}

// Orders made here share one creation time, so a test that expects a certain order among them is
// really testing the ids.
CommerceOrder commerce(qint64 id, QString status, QString provider = u"nowpayments"_s,
                       QString product = u"public_3m"_s) {
  CommerceOrder order;
  order.orderId = id;
  order.status = std::move(status);
  order.paymentProvider = std::move(provider);
  order.productCode = std::move(product);
  order.amountCents = 2399;
  order.createdAt = u"2026-06-20T08:00:00Z"_s;
  return order;
}

OrdersPanelView panel(OrdersPanelInput input) { return buildOrdersPanelView(input, AppLocalizationsEn()); }

// Starts with both sections collapsed and no eligibility data; tests that need more change the
// returned value.
OrdersPanelInput inputWith(QList<DedicatedOrder> orders, QList<DedicatedInstance> instances = {}) {
  return OrdersPanelInput{.orders = std::move(orders),
                          .commerceOrders = {},
                          .instances = std::move(instances),
                          .policy = readDistributionPolicy(),
                          .eligibility = {},
                          .requestsExpanded = false,
                          .membershipExpanded = false};
}

TEST(OrdersPageModelTest, RequestCardByStatus) {
  const struct {
    QString status;
    QString label;
    OrderTone tone;
    // A note is expected for pending_payment alone; the other statuses leave it empty.
    QString note;
  } cases[] = {
      {u"provisioning"_s, u"Setting up"_s, OrderTone::amber, u""_s},
      {u"paid"_s, u"Paid"_s, OrderTone::green, u""_s},
      {u"active"_s, u"Active"_s, OrderTone::green, u""_s},
      {u"pending_payment"_s, u"Pending payment"_s, OrderTone::amber, u"Review required"_s},
      {u"rejected"_s, u"Not approved"_s, OrderTone::greyBlue, u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.toStdString());
    const OrdersPanelView view = panel(inputWith({request(7, c.status, u"2026-06-26T08:00:00Z"_s)}));
    ASSERT_EQ(view.sections.size(), 1);
    const OrderCardView& card = view.sections[0].cards.at(0);
    EXPECT_EQ(card.pillLabel, c.label);
    // Compares against the same function the expected tone goes through, so this proves the tone
    // and not the colour itself. The exact colours are pinned after the loop.
    EXPECT_EQ(card.pillColour, orderToneColour(c.tone));
    EXPECT_EQ(card.note, c.note);
    EXPECT_EQ(card.title, u"Personal Line"_s);
    EXPECT_EQ(card.idLine, u"#7 · $29.99"_s);
    // The creation time 2026-06-26T08:00:00Z is cut down to its date part.
    EXPECT_EQ(card.dateLine, u"2026-06-26"_s);
    EXPECT_FALSE(card.tappable);
  }
  EXPECT_EQ(orderToneColour(OrderTone::amber), QColor(0xFF, 0xB3, 0x47));
  EXPECT_EQ(orderToneColour(OrderTone::green), QColor(0x35, 0xE7, 0xA8));
  EXPECT_EQ(orderToneColour(OrderTone::greyBlue), QColor(0xAB, 0xB8, 0xD6));
}

TEST(OrdersPageModelTest, DatesTitlesAndPrices) {
  // The date "2026" is shorter than a full date and must come through as it is, without a cut
  // going past its end.
  DedicatedOrder free = request(3, u"paid"_s, u"2026"_s, u"team"_s);
  // A price of zero is worded as coming soon and not as $0.00.
  free.priceCents = 0;
  const OrderCardView card = panel(inputWith({free})).sections[0].cards[0];
  EXPECT_EQ(card.dateLine, u"2026"_s);
  EXPECT_EQ(card.title, u"Team Line"_s);
  EXPECT_EQ(card.idLine, u"#3 · Coming soon"_s);
  EXPECT_EQ(panel(inputWith({request(4, u"paid"_s, u""_s)})).sections[0].cards[0].dateLine, QString());
}

TEST(OrdersPageModelTest, RequestsCollapseToTheTwoNewest) {
  // Given as 1, 3, 2, so neither the input order nor its reverse gives the expected 3, 2, 1; the
  // list has to be sorted.
  OrdersPanelInput input =
      inputWith({request(1, u"paid"_s, u"2026-06-01T00:00:00Z"_s), request(3, u"paid"_s, u"2026-06-03T00:00:00Z"_s),
                 request(2, u"paid"_s, u"2026-06-02T00:00:00Z"_s)});
  // Reduces a section to its order ids, so that the selection and the order can be compared in one
  // go.
  const auto ids = [](const OrdersSectionView& section) {
    QList<qint64> shown;
    for (const OrderCardView& card : section.cards) shown.append(card.orderId);
    return shown;
  };
  const OrdersSectionView collapsed = panel(input).sections.at(0);
  EXPECT_EQ(collapsed.key, u"orders.requests"_s);
  EXPECT_EQ(collapsed.title, u"Requests"_s);
  EXPECT_EQ(collapsed.icon, AppIcons::receipt);
  EXPECT_EQ(ids(collapsed), (QList<qint64>{3, 2}));
  EXPECT_TRUE(collapsed.hasToggle);
  EXPECT_EQ(collapsed.toggleLabel, u"Show more"_s);
  input.requestsExpanded = true;
  const OrdersSectionView expanded = panel(input).sections.at(0);
  EXPECT_EQ(ids(expanded), (QList<qint64>{3, 2, 1}));
  EXPECT_EQ(expanded.toggleLabel, u"Show less"_s);
  // Removes request 2 and leaves two, which fit into the collapsed section. The toggle must then
  // go away even though the section is still marked as expanded.
  input.orders.removeLast();
  EXPECT_FALSE(panel(input).sections.at(0).hasToggle);
}

TEST(OrdersPageModelTest, SectionsAndTheEmptyCard) {
  const OrdersPanelView empty = panel(inputWith({}));
  EXPECT_TRUE(empty.empty);
  EXPECT_EQ(empty.emptyTitle, u"No dedicated lines yet"_s);
  EXPECT_EQ(empty.emptyText, u"Choose a plan and submit a request. Active lines will appear here."_s);
  EXPECT_TRUE(empty.sections.isEmpty());
  const OrdersPanelView emptyZh = buildOrdersPanelView(inputWith({}), AppLocalizationsZh());
  EXPECT_EQ(emptyZh.emptyTitle, u"专属线路暂未开通"_s);

  // Three lines that differ in type, status and expiry; they are expected back in the order given.
  const OrdersPanelView lines = panel(inputWith(
      {}, {line(u"team"_s, u"ready"_s), line(u"personal"_s, u"cancelled"_s, u""_s), line(u"personal"_s, u"x"_s)}));
  EXPECT_FALSE(lines.empty);
  ASSERT_EQ(lines.sections.size(), 1);
  const OrdersSectionView& section = lines.sections[0];
  EXPECT_EQ(section.key, u"orders.lines"_s);
  EXPECT_EQ(section.title, u"My lines"_s);
  EXPECT_FALSE(section.hasToggle);  // every line, no toggle
  ASSERT_EQ(section.lines.size(), 3);
  EXPECT_EQ(section.lines[0].icon, AppIcons::group);
  EXPECT_EQ(section.lines[0].title, u"Team Line"_s);
  EXPECT_EQ(section.lines[0].pillLabel, u"Active"_s);
  EXPECT_EQ(section.lines[0].validUntil, u"Valid until 2026-07-01"_s);
  // Checks that a scope text is present and leaves its wording open.
  EXPECT_FALSE(section.lines[0].scope.isEmpty());
  EXPECT_EQ(section.lines[1].icon, AppIcons::person);
  EXPECT_EQ(section.lines[1].pillLabel, u"Cancelled"_s);
  // Without an expiry the whole text is left out, so no "Valid until" stands there without a date.
  EXPECT_EQ(section.lines[1].validUntil, QString());

  const OrdersPanelView both = panel(inputWith({request(1, u"paid"_s, u""_s)}, {line(u"team"_s, u"ready"_s)}));
  // Requests come before lines, whichever of them a user has.
  ASSERT_EQ(both.sections.size(), 2);
  EXPECT_EQ(both.sections[0].key, u"orders.requests"_s);
  EXPECT_EQ(both.sections[1].key, u"orders.lines"_s);
}

TEST(OrdersPageModelTest, TheChannelNeverShowsMembershipOrders) {
  OrdersPanelInput input = inputWith({});
  input.commerceOrders = {commerce(1, u"pending_payment"_s)};
  const OrdersPanelView view = panel(input);
  // Looks for the key and not for an empty panel; a view without sections passes as well.
  for (const OrdersSectionView& section : view.sections) EXPECT_NE(section.key, u"orders.membership"_s);
  // The page filters them out before the panel sees them.
  OrdersState state;
  state.loading = false;
  state.commerceOrders = input.commerceOrders;
  // Goes through the page builder with the same order in the state. The panel counts as empty, so
  // a membership order that is filtered out does not keep the empty card away.
  const OrdersPageView page = buildOrdersPageView(state, readDistributionPolicy(), {}, AppLocalizationsEn());
  EXPECT_TRUE(page.panel.empty);
}

TEST(OrdersPageModelTest, CommerceCardsUnderAPolicyThatShowsThem) {
  // A policy made for this test, with the membership cards and their navigation switched on.
  // Direct USDT next to a gateway is off, which is what sets order 9 apart below.
  const DistributionPolicy yes(u"test"_s, u"windows"_s,
                               {.showCommerceOrders = true,
                                .allowPaymentShell = true,
                                .allowCommerceOrderCardNavigation = true,
                                .allowDirectUsdtWithGateway = false});
  OrdersPanelInput input = inputWith({});
  input.policy = yes;
  // Gives plan data for public_12m alone. The other orders are for public_3m and have none, so
  // they take the policy's default.
  input.eligibility.insert(u"public_12m"_s, CryptoGatewayEligibility{});
  // Given as 9, 12, 10, 11 with equal creation times and expected as 12, 11, 10, 9, so the higher
  // id comes first. The provider of order 12 is padded to check that blanks around it do not
  // matter.
  input.commerceOrders = {commerce(9, u"pending_payment"_s, u"nowpayments"_s, u"public_12m"_s),
                          commerce(12, u"pending_payment"_s, u" manual_usdt "_s), commerce(10, u"rejected"_s),
                          commerce(11, u"pending_payment"_s)};
  // Expanded so that the four cards are in the view at once.
  input.membershipExpanded = true;
  const OrdersPanelView view = panel(input);
  ASSERT_FALSE(view.sections.isEmpty());
  const OrdersSectionView& section = view.sections[0];
  EXPECT_EQ(section.key, u"orders.membership"_s);
  EXPECT_EQ(section.title, u"Membership orders"_s);
  ASSERT_EQ(section.cards.size(), 4);
  // tappable and directUsdt are independent: order 10 cannot be opened and still has directUsdt
  // set, while order 9 can be opened without it.
  const struct {
    qint64 id;
    bool tappable, directUsdt;
    QString note;
  } cases[] = {
      {12, true, true, u"Pending payment"_s},  // a manual transfer
      {11, true, true, u"Pending payment"_s},  // no plan data: the policy's default
      {10, false, true, u"Not approved"_s},    // not awaiting payment
      {9, true, false, u"Pending payment"_s},  // the policy's verdict on the plan
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].id);
    const OrderCardView& card = section.cards[i];
    EXPECT_EQ(card.orderId, cases[i].id);
    EXPECT_EQ(card.tappable, cases[i].tappable);
    EXPECT_EQ(card.directUsdt, cases[i].directUsdt);
    EXPECT_EQ(card.note, cases[i].note);
  }
  // Order 12 is for public_3m, which is titled as a quarterly plan.
  EXPECT_EQ(section.cards[0].title, u"Quarterly"_s);
  EXPECT_EQ(section.cards[0].pillColour, orderToneColour(OrderTone::amber));
  EXPECT_EQ(section.cards[2].pillColour, orderToneColour(OrderTone::greyBlue));
}

TEST(OrdersPageModelTest, PagePhases) {
  const AppLocalizationsZh zh;
  OrdersState state;
  // A state nobody has touched counts as loading, so the screen starts in that phase without extra
  // setup.
  EXPECT_EQ(buildOrdersPageView(state, readDistributionPolicy(), {}, zh).phase, OrdersPhase::loading);
  state.loading = false;
  // The error decides the phase once loading is over, and its text is passed on unchanged.
  state.error = u"未登录"_s;
  const OrdersPageView failed = buildOrdersPageView(state, readDistributionPolicy(), {}, zh);
  EXPECT_EQ(failed.phase, OrdersPhase::failed);
  EXPECT_EQ(failed.errorText, u"未登录"_s);
  EXPECT_EQ(failed.retryLabel, u"重试"_s);
  EXPECT_EQ(failed.title, u"订单"_s);
}

}  // namespace
}  // namespace brisvale
