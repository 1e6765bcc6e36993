#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/node_catalog_v2.h"
#include "utils/route_purpose_resolver.h"

namespace brisvale {

// How the line picker classifies, orders and words its entries (NodePickerItem). Words are
// compared exactly (case-sensitive, untrimmed unless said); status "maintenance", "deprecated"
// and "failed" are the unavailable ones. Pure. (isTestingNodeItem, isTestingCandidate,
// isChinaMainlandNode and resolveRoutePurpose are in utils/route_purpose_resolver.h.)

// Classification.
bool visibleInPublicNodeTab(const NodePickerItem& item);
QList<NodePickerItem> filterPublicTabNodes(const QList<NodePickerItem>& items);
// A public entry that cannot be chosen right now: not selectable, yet visible in the public tabs.
bool isTemporaryPublicUnavailable(const NodePickerItem& item);
bool shouldShowRecommendedBadge(const NodePickerItem& item);
// "admin", "ops", "tester" or "internal_test" (trimmed, any case). Display only: it grants
// nothing.
bool canSeeOpsNodeTabs(const std::optional<QString>& role);

// Ordering: -1000 for the selected entry, -100 more with the recommended badge, -10 more when
// selectable and not a testing entry.
int nodePickerSortRank(const NodePickerItem& item, const std::optional<QString>& selectedNodeId);
// A sorted copy: by rank, then by name (or node id when the name is blank), ordinal; stable.
QList<NodePickerItem> sortNodePickerItems(const QList<NodePickerItem>& items,
                                          const std::optional<QString>& selectedNodeId);

// Card texts.
QString nodeDisplayTitle(const NodePickerItem& item);
QString localizedPickerCardTitle(const AppLocalizations& l10n, const NodePickerItem& item);
// The heading of one mainland region group.
QString localizedCatalogRegionTitle(const AppLocalizations& l10n, const QString& regionKey,
                                    const QList<NodePickerItem>& items);
// The second line of a card, in Chinese under every language.
QString nodeSummaryLine(const NodePickerItem& item);
// In Chinese under every language.
QString nodeAvailabilityLabel(bool selectable, const QString& health, const QString& status);
// The third line of a card as its parts, and joined with " · ".
QStringList nodeMetaTagsLocalized(const AppLocalizations& l10n, const NodePickerItem& item, bool showPort);
QString nodeMetaLineLocalized(const AppLocalizations& l10n, const NodePickerItem& item, bool showPort);
// The word at the right of a card.
QString nodeActionLabelLocalized(const AppLocalizations& l10n, bool connected, bool selectable, bool selected,
                                 bool temporarilyUnavailable);

// A latency from the backend rounded to whole milliseconds (halves away from zero). NaN and
// infinities count as absent; values beyond +-1e9 ms are clamped first, so the conversion is
// always defined.
std::optional<qint64> roundedLatencyMs(std::optional<double> milliseconds);
// "响应 88ms" / "Response 88 ms"; none without a (finite) latency.
std::optional<QString> formatNodeLatencyMsLocalized(const AppLocalizations& l10n, std::optional<double> milliseconds);
// The port in decimal, else the digits of the first ":" and 2 to 5 digits in the endpoint label.
std::optional<QString> formatNodePort(const NodePickerItem& item);

// The icon of an entry's country (upper-cased, not trimmed).
enum class NodeRegionIcon { flag, city, globe, travelExplore, temple };
NodeRegionIcon nodeRegionIcon(const NodePickerItem& item);

}  // namespace brisvale
