#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/purchase_flow_args.h"

namespace brisvale {

// What the locations page remembers while it is shown: the dedicated region last chosen in
// either dedicated tab (shared by both) with its group, and the scope each tab shows.
struct LocationsSelection {
  std::optional<QString> regionCode;
  std::optional<DedicatedRegionGroup> regionGroup;
  DedicatedRegionGroup personalScope = DedicatedRegionGroup::domestic;
  DedicatedRegionGroup teamScope = DedicatedRegionGroup::domestic;

  DedicatedRegionGroup scopeOf(PurchaseProductKind kind) const {
    return kind == PurchaseProductKind::team ? teamScope : personalScope;
  }
  bool operator==(const LocationsSelection&) const = default;
};

// The region code a tab of `scope` may pass to the plans: the selected one only when its group
// is that scope (a Mainland China city never goes with the International scope); else none,
// and the wizard asks for a region.
std::optional<QString> planRegionCodeFor(const LocationsSelection& selection, DedicatedRegionGroup scope);

// The texts and the button of one dedicated tab.
struct DedicatedTabView {
  QString title;  // "个人专属线路" / "Personal Line", "团队专属线路" / "Team Line"
  QString sellCopy;
  std::optional<QString> selectedText;  // "已选：" / "Selected: " and the region's label
  std::optional<QString> scopeText;     // the selected region's scope, when its group is known
  QString viewPlansLabel;               // "查看套餐" / "View plans"
  bool viewPlansEnabled = false;
  std::optional<QString> planRegionCode;  // what "View plans" passes
};

DedicatedTabView dedicatedTabViewFor(const AppLocalizations& l10n, PurchaseProductKind kind,
                                     const LocationsSelection& selection, const DedicatedCatalog& catalog);

// "线路" / "Locations".
QString locationsTitle(const AppLocalizations& l10n);
// "公共线路" / "Shared", "个人专属" / "Personal", "团队专属" / "Team".
QStringList locationsTabLabels(const AppLocalizations& l10n);

}  // namespace brisvale
