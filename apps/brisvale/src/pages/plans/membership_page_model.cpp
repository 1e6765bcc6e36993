/*
 * Turns the two provider values and the screen's dedicated load into one plain view that the page
 * can draw. Membership, shared plans and dedicated products each get their own phase, so one area
 * can fail while the others show. Item lists and card lists are filled in the same order, so a
 * card's index finds the item behind it. No state is kept between calls, and the language and the
 * time come in as arguments.
 */
#include "pages/plans/membership_page_model.h"

#include "models/purchase_flow_args.h"
#include "pages/plans/purchase_labels.h"
#include "widgets/app_icons.h"

namespace brisvale {

namespace {

QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

// phase keeps its default, ready, because this is called only when the dedicated load has ended
// well.
ProductSectionView dedicatedSection(DedicatedCatalogGroup group, const MembershipDedicatedState& dedicated,
                                    const QSet<QString>& pending, const AppLocalizations& l10n) {
  const bool team = group == DedicatedCatalogGroup::team;
  ProductSectionView section;
  section.key = team ? QStringLiteral("plansSection.team") : QStringLiteral("plansSection.personal");
  section.title =
      team ? pick(l10n, u"团队独享节点", u"Team dedicated") : pick(l10n, u"个人独享节点", u"Personal dedicated");
  section.subtitle = localizedSellCopy(l10n, team ? PurchaseProductKind::team : PurchaseProductKind::personal);
  section.icon = team ? AppIcons::group : AppIcons::person;
  section.dedicatedItems = pickMatrixDedicatedProducts(dedicated.products, group);
  for (const DedicatedProduct& product : section.dedicatedItems) {
    // Compared in trimmed lower case, so a code " Node-A " is looked up as "node-a"; the set from
    // pendingDedicatedProductCodes has to hold that same form to match.
    const bool isPending = pending.contains(product.productCode.trimmed().toLower());
    section.cards.append(dedicatedPlanCard(l10n, product, isPending, false));
  }
  return section;
}

}  // namespace

MembershipPageView buildMembershipPageView(const AreaValue<CachedLoadState<MembershipInfo>>& membership,
                                           const AreaValue<QList<PlanInfo>>& plans,
                                           const MembershipDedicatedState& dedicated, const AppLocalizations& l10n,
                                           platform::UtcTime now) {
  MembershipPageView view;
  view.title = pick(l10n, u"套餐", u"Plans");
  view.retryLabel = pick(l10n, u"重试", u"Retry");

  view.membership.phase = membership.phase;
  view.membership.retryTitle = pick(l10n, u"会员状态加载失败", u"Could not load membership status");
  view.membership.errorText = membership.errorText;
  // Without both a ready phase and a value, the card and staleText keep their defaults.
  if (membership.phase == AreaPhase::ready && membership.value) {
    view.membership.staleText = membership.value->lastError();
    // The instances are used whatever the dedicated load's phase: empty before the first result,
    // those of the last good load during a reload or after a failure.
    view.membership.card = membershipStatusCardModel(membership.value->data(), dedicated.instances, l10n, now);
  }

  view.hintText = pick(l10n, u"可在线路页选择更多地区", u"More locations are available on the Locations page") + u' ' +
                  pick(l10n, u"选择地区后可继续下单", u"Pick a location, then continue to checkout") + u' ' +
                  pick(l10n, u"部分地区需要确认后开通", u"Some locations require review before activation");
  view.browseLabel = pick(l10n, u"浏览线路", u"Browse locations");
  view.ordersLabel = pick(l10n, u"查看订单", u"View orders");

  ProductSectionView& shared = view.shared;
  shared.key = QStringLiteral("plansSection.shared");
  shared.title = pick(l10n, u"公共节点", u"Public nodes");
  shared.subtitle = pick(l10n, u"适合日常使用，多地区线路可选。", u"For everyday use with multiple locations.");
  shared.icon = AppIcons::publicGlobe;
  shared.phase = plans.phase;
  shared.retryTitle = pick(l10n, u"公共套餐加载失败", u"Could not load shared plans");
  shared.errorText = plans.errorText;
  if (plans.phase == AreaPhase::ready && plans.value) {
    shared.sharedItems = buildPlanDisplayList(*plans.value);
    // emptyText is set only here, so a loading or failed area is not mistaken for one with no
    // plans.
    if (shared.sharedItems.isEmpty()) {
      shared.emptyText = pick(l10n, u"暂无可展示公共套餐，请稍后重试。", u"No shared plans to show. Try again later.");
    }
    for (const PlanDisplayItem& item : shared.sharedItems) shared.cards.append(publicPlanMatrixCard(l10n, item, false));
  }

  view.dedicatedRetryTitle = pick(l10n, u"独享套餐加载失败", u"Could not load dedicated plans");
  // loading is tested before loadError, and both before the products, so lists left from an
  // earlier load are not shown as current.
  if (dedicated.loading) {
    view.dedicatedPhase = AreaPhase::loading;
  } else if (dedicated.loadError) {
    view.dedicatedPhase = AreaPhase::failed;
    view.dedicatedErrorText = *dedicated.loadError;
  } else {
    view.dedicatedPhase = AreaPhase::ready;
    const QSet<QString> pending = pendingDedicatedProductCodes(dedicated.orders);
    for (const DedicatedCatalogGroup group : {DedicatedCatalogGroup::personal, DedicatedCatalogGroup::team}) {
      ProductSectionView section = dedicatedSection(group, dedicated, pending, l10n);
      // A group without cards is dropped: with two personal products and no team ones,
      // view.dedicated holds one section.
      if (!section.cards.isEmpty()) view.dedicated.append(std::move(section));
    }
  }
  return view;
}

}  // namespace brisvale
