/*
 * Derives the texts and the button state of the dedicated tabs from the selection, the catalogue
 * and the language. Nothing is stored here, so callers build a new view after each change.
 */
#include "pages/locations/locations_view_model.h"

#include "models/dedicated_region_rules.h"
#include "pages/plans/dedicated_region_labels.h"
#include "pages/plans/purchase_labels.h"

namespace brisvale {

namespace {

QString text(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf16(en));
}

}  // namespace

std::optional<QString> planRegionCodeFor(const LocationsSelection& selection, DedicatedRegionGroup scope) {
  // A region chosen under domestic yields nothing while the tab shows another scope, and counts
  // again once the tab is back on domestic, because switching scope leaves the selection itself
  // alone.
  if (!selection.regionCode || selection.regionGroup != scope) return std::nullopt;
  return selection.regionCode;
}

DedicatedTabView dedicatedTabViewFor(const AppLocalizations& l10n, PurchaseProductKind kind,
                                     const LocationsSelection& selection, const DedicatedCatalog& catalog) {
  DedicatedTabView view;
  const bool team = kind == PurchaseProductKind::team;
  view.title = team ? text(l10n, u"团队专属线路", u"Team Line") : text(l10n, u"个人专属线路", u"Personal Line");
  view.sellCopy = localizedSellCopy(l10n, team ? PurchaseProductKind::team : PurchaseProductKind::personal);
  if (selection.regionCode) {
    view.selectedText =
        text(l10n, u"已选：", u"Selected: ") + dedicatedRegionDisplayLabel(l10n, *selection.regionCode, &catalog);
    // The group is optional on its own, so a region can be named without a scope text.
    if (selection.regionGroup) view.scopeText = localizedDedicatedScopeLabel(l10n, selection.regionGroup);
  }
  view.viewPlansLabel = text(l10n, u"查看套餐", u"View plans");
  const DedicatedRegionGroup scope = selection.scopeOf(kind);
  view.planRegionCode = planRegionCodeFor(selection, scope);
  // The same check guards LocationsActions::openPlans, so for one catalogue the button and the
  // action agree.
  view.viewPlansEnabled = canOpenDedicatedPlans(scope, &catalog, view.planRegionCode);
  return view;
}

QString locationsTitle(const AppLocalizations& l10n) { return text(l10n, u"线路", u"Locations"); }

QStringList locationsTabLabels(const AppLocalizations& l10n) {
  return {text(l10n, u"公共线路", u"Shared"), text(l10n, u"个人专属", u"Personal"), text(l10n, u"团队专属", u"Team")};
}

}  // namespace brisvale
