#pragma once

#include <QMargins>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/dedicated_product.h"
#include "models/plan_display_rules.h"
#include "models/purchase_flow_args.h"

// Bilingual display texts of the purchase data and the paddings of the purchase-related pages.
// Pure; the Chinese text under the Chinese localisation, the English one otherwise.
namespace brisvale {

// "Shared Plan" / "公共会员", "Personal Line" / "个人专属线路", "Team Line" / "团队专属线路".
QString purchaseProductKindLabel(const AppLocalizations& l10n, PurchaseProductKind kind);

// The texts of a purchase context.
QString productTypeLabel(const PurchaseFlowContext& context, const AppLocalizations& l10n);
// The plan's slot period, else the product's display period, else empty.
QString periodLabel(const PurchaseFlowContext& context, const AppLocalizations& l10n);
// The plan's price with its period (its code's list price for 0 cents), else the product's price,
// else "Contact us" / "询价".
QString priceLabel(const PurchaseFlowContext& context, const AppLocalizations& l10n);

QString localizedSellCopy(const AppLocalizations& l10n, PurchaseProductKind kind);
// None: empty; "Mainland China" / "国内线路"; "International" / "国际线路".
QString localizedDedicatedScopeLabel(const AppLocalizations& l10n, std::optional<DedicatedRegionGroup> group);
// The scope text of a dedicated line: exactly "domestic" is Mainland China, anything else
// international.
QString localizedInstanceScopeLabel(const AppLocalizations& l10n, const QString& regionScope);
// By the duration (90 days: 3 months, 30 days: 1 month), else a code ending "_3m" (any case):
// 3 months, else 1 month.
QString localizedDedicatedPeriodLabel(const AppLocalizations& l10n, const DedicatedProduct& product);
// The product's own period text when it is written in the user's script (Chinese characters for
// a "zh" locale, none otherwise), else localizedDedicatedPeriodLabel.
QString localizedDedicatedDisplayPeriodLabel(const AppLocalizations& l10n, const DedicatedProduct& product);
QString localizedPublicPlanPeriod(const AppLocalizations& l10n, PlanDisplaySlot slot);
QString localizedPublicPlanCardName(const AppLocalizations& l10n, PlanDisplaySlot slot);

// The page padding for the available width (logical pixels): sides 24 from 720, 20 from 600,
// else 16; top 12; bottom 16.
QMargins purchasePagePadding(double availableWidth);
// 12 on every side.
QMargins purchaseSummaryCardPadding();

}  // namespace brisvale
