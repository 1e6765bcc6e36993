/*
 * Computes what the orders panel shows as plain values, with no widgets involved: orders and lines
 * go in, sections of finished cards come out. The sections are appended in display order,
 * membership orders, then requests, then lines, and one without entries is left out. Both kinds of
 * order are sorted newest first before a collapsed section is cut, so the newest stay visible.
 * Status texts come from the shared label lookup, while the pill colours are chosen by the tone
 * functions here.
 */
#include "pages/plans/orders_page_model.h"

#include "pages/plans/commerce_order_rules.h"
#include "pages/plans/order_status_labels.h"
#include "pages/plans/plan_price_labels.h"
#include "pages/plans/purchase_labels.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf16(en));
}

// Gives "#42 · " followed by the price label for id 42; the amount is passed on in cents.
QString idLine(const AppLocalizations& l10n, qint64 id, qint64 cents) {
  return u'#' + QString::number(id) + QStringLiteral(" · ") + dedicatedProductPriceLabel(l10n, cents);
}

// The first `count` entries while collapsed, all when expanded; the toggle only past `count`.
template <typename T>
QList<T> shown(const QList<T>& all, bool expanded, OrdersSectionView& section, const AppLocalizations& l10n) {
  // Besides returning the entries, this fills in the section's toggle. With the limit of 2, three
  // collapsed orders give two cards and "Show more"; two orders give both cards and no toggle,
  // whatever the expanded flag says.
  section.hasToggle = all.size() > kOrdersCollapsedCount;
  section.toggleLabel = expanded ? pick(l10n, u"收起", u"Show less") : pick(l10n, u"展开更多", u"Show more");
  return section.hasToggle && !expanded ? all.mid(0, kOrdersCollapsedCount) : all;
}

}  // namespace

QColor orderToneColour(OrderTone tone) {
  switch (tone) {
    case OrderTone::amber:
      // fromRgba keeps the alpha held in the token, which the QColor constructor taking a QRgb
      // would ignore.
      return QColor::fromRgba(AppThemeTokens::kAmber);
    case OrderTone::green:
      return QColor::fromRgba(AppThemeTokens::kGreen);
    case OrderTone::greyBlue:
      break;
  }
  return AppThemeTokens::mutedText();
}

// Compares the code as received, without trimming or changing its case.
OrderTone dedicatedOrderTone(const QString& status) {
  if (status == u"pending_payment" || status == u"provisioning") return OrderTone::amber;
  if (status == u"paid" || status == u"active") return OrderTone::green;
  return OrderTone::greyBlue;
}

// Differs from the tones of dedicated requests: "paid" is grey-blue here rather than green, and
// "provisioning" is grey-blue rather than amber.
OrderTone commerceOrderTone(const QString& status) {
  if (status == u"pending_payment" || status == u"pending_review" || status == u"payment_submitted") {
    return OrderTone::amber;
  }
  return status == u"active" ? OrderTone::green : OrderTone::greyBlue;
}

// Cuts text and parses nothing: yyyy-MM-ddThh:mm becomes yyyy-MM-dd, with no time zone conversion.
// An empty text stays empty.
QString shortOrderDate(const QString& createdAt) { return createdAt.left(10); }

CryptoEligibilityByCode cryptoEligibilityByCode(const QList<PlanInfo>& plans) {
  CryptoEligibilityByCode map;
  // insert() replaces an existing entry, so of two plans with the same product code the later one
  // counts. A plan without flags still gets an entry, holding an empty optional.
  for (const PlanInfo& plan : plans) map.insert(plan.productCode, plan.cryptoGateway);
  return map;
}

bool commerceOrderDirectUsdt(const CommerceOrder& order, const DistributionPolicy& policy,
                             const CryptoEligibilityByCode& eligibility) {
  // Tested first, so a manual transfer is direct whatever the plan's flags or the policy say.
  if (order.isManualUsdtProvider()) return true;
  const auto found = eligibility.constFind(order.productCode);
  // A product code missing from the map and one with an empty optional are treated alike. The end
  // check has to come first, as the iterator must not be dereferenced there; below, one star reads
  // the iterator and the other the optional.
  if (found == eligibility.constEnd() || !found->has_value()) return policy.allowPaymentShell();
  return policy.allowsDirectUsdtFor(**found);
}

OrdersPanelView buildOrdersPanelView(const OrdersPanelInput& input, const AppLocalizations& l10n) {
  OrdersPanelView view;
  const QList<DedicatedOrder> requests = sortDedicatedOrdersNewestFirst(input.orders);
  const QList<CommerceOrder> commerce = sortCommerceOrdersNewestFirst(input.commerceOrders);
  // The empty text needs all three lists to be empty; a single line is enough to get the sections
  // instead.
  if (requests.isEmpty() && commerce.isEmpty() && input.instances.isEmpty()) {
    view.empty = true;
    view.emptyTitle = pick(l10n, u"专属线路暂未开通", u"No dedicated lines yet");
    view.emptyText = pick(l10n, u"选择套餐并提交申请，开通后将显示在「我的线路」。",
                          u"Choose a plan and submit a request. Active lines will appear here.");
    return view;
  }

  if (input.policy.showCommerceOrders() && !commerce.isEmpty()) {
    OrdersSectionView section{.key = QStringLiteral("orders.membership"),
                              .title = pick(l10n, u"会员订单", u"Membership orders"),
                              .icon = AppIcons::shoppingBag};
    const bool mayOpen = input.policy.allowCommerceOrderCardNavigation();
    // shown() runs once, before the first pass, and sets the section's toggle fields, so the
    // section has to be declared ahead of the loop.
    for (const CommerceOrder& order : shown(commerce, input.membershipExpanded, section, l10n)) {
      OrderCardView card;
      card.key = QStringLiteral("commerceOrder.") + QString::number(order.orderId);
      card.orderId = order.orderId;
      card.title = commerceProductLabel(l10n, order.productCode);
      card.pillLabel = friendlyOrderStatusLabel(l10n, order.status);
      card.pillColour = orderToneColour(commerceOrderTone(order.status));
      card.idLine = idLine(l10n, order.orderId, order.amountCents);
      card.dateLine = shortOrderDate(order.createdAt);
      // Only an unpaid order opens the payment screen, and only if the policy allows it. The
      // "Pending payment" note below follows this flag, so an unpaid card that cannot be tapped
      // has no note.
      card.tappable = mayOpen && order.status == u"pending_payment";
      card.directUsdt = commerceOrderDirectUsdt(order, input.policy, input.eligibility);
      if (card.tappable) {
        card.note = pick(l10n, u"待支付", u"Pending payment");
      } else if (order.status == u"rejected") {
        card.note = pick(l10n, u"未通过", u"Not approved");
      }
      section.cards.append(card);
    }
    // The section is copied into the view, so this has to follow the loop that fills its cards.
    view.sections.append(section);
  }

  if (!requests.isEmpty()) {
    OrdersSectionView section{.key = QStringLiteral("orders.requests"),
                              .title = pick(l10n, u"申请记录", u"Requests"),
                              .icon = AppIcons::receipt};
    for (const DedicatedOrder& order : shown(requests, input.requestsExpanded, section, l10n)) {
      OrderCardView card;
      card.key = QStringLiteral("orderRequest.") + QString::number(order.orderId);
      card.orderId = order.orderId;
      // Any type other than exactly "team" is titled as a personal line.
      card.title = order.dedicatedType == u"team" ? l10n.productTeamLine() : l10n.productPersonalLine();
      card.pillLabel = friendlyOrderStatusLabel(l10n, order.status);
      card.pillColour = orderToneColour(dedicatedOrderTone(order.status));
      card.idLine = idLine(l10n, order.orderId, order.priceCents);
      card.dateLine = shortOrderDate(order.createdAt);
      // Request cards keep tappable at its default of false; this note takes the place of a way to
      // pay.
      if (order.status == u"pending_payment") card.note = pick(l10n, u"确认后开通", u"Review required");
      section.cards.append(card);
    }
    view.sections.append(section);
  }

  if (!input.instances.isEmpty()) {
    OrdersSectionView section{
        .key = QStringLiteral("orders.lines"), .title = pick(l10n, u"我的线路", u"My lines"), .icon = AppIcons::dns};
    // Lines keep the order they came in and are never cut: the section's hasToggle stays false,
    // however many there are.
    for (const DedicatedInstance& line : input.instances) {
      const bool team = line.dedicatedType == u"team";
      // An empty expiry text leaves validUntil empty, so that the card does not show a prefix with
      // nothing after it.
      DedicatedLineCardView card{.icon = team ? AppIcons::group : AppIcons::person,
                                 .title = team ? l10n.productTeamLine() : l10n.productPersonalLine(),
                                 .pillLabel = friendlyInstanceStatusLabel(l10n, line.status),
                                 .scope = localizedInstanceScopeLabel(l10n, line.regionScope),
                                 .validUntil = line.expiresAtDisplay.isEmpty()
                                                   ? QString()
                                                   : pick(l10n, u"有效期至 ", u"Valid until ") + line.expiresAtDisplay};
      section.lines.append(card);
    }
    view.sections.append(section);
  }
  return view;
}

}  // namespace brisvale
