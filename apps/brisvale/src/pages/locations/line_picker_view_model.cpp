/*
 * Turns loaded nodes, the selection and the connection state into tabs of rows ready for painting.
 * buildLinePickerView uses the catalogue when one was loaded; otherwise it wraps each plain node
 * as a picker item and spreads the items over the same tabs. On both paths addCard appends an item
 * and its row together, which keeps each card's item index pointing into the items of its own tab.
 * Filtering comes before grouping and sorting, and the card's look is settled last, per item.
 */
#include "pages/locations/line_picker_view_model.h"

#include <algorithm>

#include "platform/core/text.h"
#include "utils/route_purpose_resolver.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

using Tab = NodePickerTabV2;

struct TabSpec {
  Tab tab;
  const char* key;
  const char16_t* zh;
  const char16_t* en;
  const char16_t* emptyZh;
  const char16_t* emptyEn;
  bool showPort;
};

// The order is part of the logic: both builders take the first 2 entries, or all 4 with operator
// tabs, and basicView fills by the positions 0, 1 and 3. Moving an entry changes who sees it and
// what it holds.
constexpr TabSpec kTabs[] = {
    {Tab::china, "node-tab-china", u"中国大陆", u"Mainland China", u"暂无中国大陆线路", u"No locations in China yet",
     false},
    {Tab::international, "node-tab-international", u"国际线路", u"International", u"暂无国际线路",
     u"No international locations yet", false},
    {Tab::testing, "node-tab-testing", u"测试线路", u"Test lines", u"暂无测试线路", u"No test locations", true},
    {Tab::unavailable, "node-tab-unavailable", u"维护", u"Maint.", u"暂无维护线路", u"No locations under maintenance",
     true},
};

QString text(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf16(en));
}

std::optional<QString> selectedId(const LinePickerInput& input) {
  return input.selectedNode ? std::optional<QString>(input.selectedNode->id) : std::nullopt;
}

LinePickerTab emptyTab(const AppLocalizations& l10n, const TabSpec& spec, bool basic) {
  LinePickerTab tab;
  tab.label = text(l10n, spec.zh, spec.en);
  if (!basic) tab.key = QString::fromLatin1(spec.key);
  tab.emptyText = text(l10n, spec.emptyZh, spec.emptyEn);
  tab.showPort = !basic && spec.showPort;
  return tab;
}

void addCard(const AppLocalizations& l10n, const LinePickerInput& input, LinePickerTab& tab, NodePickerItem item) {
  LinePickerRow row;
  // The index is the item count before the append, so it differs from the row number once headings
  // are present: the rows heading, card, card, heading, card carry the items 0, 1 and 2 in rows 1,
  // 2 and 4.
  row.item = static_cast<int>(tab.items.size());
  row.card = lineCardViewFor(l10n, item, input, tab.showPort);
  // Moved only after lineCardViewFor has read the item.
  tab.items.append(std::move(item));
  tab.rows.append(std::move(row));
}

// The entries of the public tabs (filterPublicTabNodes, in place: the lists are large).
QList<NodePickerItem> publicOnly(QList<NodePickerItem> items) {
  items.removeIf([](const NodePickerItem& item) { return !visibleInPublicNodeTab(item); });
  return items;
}

void fillList(const AppLocalizations& l10n, const LinePickerInput& input, LinePickerTab& tab,
              const QList<NodePickerItem>& items) {
  QList<NodePickerItem> sorted = sortNodePickerItems(items, selectedId(input));
  // Adds to the current size because fillChina calls this once per region on the same tab. The
  // sort therefore works within a region and never mixes two of them.
  tab.items.reserve(tab.items.size() + sorted.size());
  tab.rows.reserve(tab.rows.size() + sorted.size());
  for (NodePickerItem& item : sorted) addCard(l10n, input, tab, std::move(item));
}

void fillChina(const AppLocalizations& l10n, const LinePickerInput& input, LinePickerTab& tab,
               QList<NodePickerItem> chinaItems) {
  // Hidden entries go before the grouping, so the groups and their headings are made from visible
  // lines only.
  const NodePickerGroups groups = orderedChinaGroups(publicOnly(std::move(chinaItems)));
  for (const auto& [key, items] : groups) {
    LinePickerRow heading;
    heading.kind = LinePickerRow::Kind::section;
    heading.sectionKey = key;
    // The heading comes from the group in catalogue order, not from the sorted cards.
    heading.sectionTitle = localizedCatalogRegionTitle(l10n, key, items);
    tab.rows.append(std::move(heading));
    fillList(l10n, input, tab, items);
  }
}

LinePickerView catalogueView(const AppLocalizations& l10n, const LinePickerInput& input, const NodeCatalogV2& catalog) {
  LinePickerView view;
  view.scrollingTabs = input.showOperatorTabs;
  const int tabCount = input.showOperatorTabs ? 4 : 2;
  for (int i = 0; i < tabCount; ++i) {
    const TabSpec& spec = kTabs[i];
    LinePickerTab tab = emptyTab(l10n, spec, false);
    QList<NodePickerItem> items = catalog.forTab(spec.tab);
    switch (spec.tab) {
      case Tab::china:
        fillChina(l10n, input, tab, std::move(items));
        break;
      case Tab::international:
        fillList(l10n, input, tab, publicOnly(std::move(items)));
        break;
      // The testing and unavailable tabs skip publicOnly and list whatever the catalogue holds for
      // them.
      default:
        fillList(l10n, input, tab, items);
        break;
    }
    view.tabs.append(std::move(tab));
  }
  return view;
}

LinePickerView basicView(const AppLocalizations& l10n, const LinePickerInput& input) {
  LinePickerView view;
  view.basic = true;
  view.scrollingTabs = input.showOperatorTabs;
  if (input.load.fallbackReason) {
    view.notice = text(l10n, u"详情暂不可用，已显示基础列表。", u"Details are limited. Showing a basic list.");
  }
  QList<NodePickerItem> china;
  QList<NodePickerItem> international;
  QList<NodePickerItem> maintenance;
  for (const NodeInfo& node : input.load.nodes) {
    NodePickerItem item = legacyPickerItem(node);
    // Copied, because the next statement moves the item away. A maintenance node thus enters two
    // lists, this one and that of its area, where publicOnly later decides whether it stays.
    if (node.isMaintenance.value_or(false)) maintenance.append(item);
    (node.isDomesticOnly() ? china : international).append(std::move(item));
  }
  const int tabCount = input.showOperatorTabs ? 4 : 2;
  for (int i = 0; i < tabCount; ++i) {
    LinePickerTab tab = emptyTab(l10n, kTabs[i], true);
    if (i == 0) fillList(l10n, input, tab, publicOnly(china));
    if (i == 1) fillList(l10n, input, tab, publicOnly(international));
    if (i == 3) fillList(l10n, input, tab, maintenance);  // the test tab of the basic picker stays empty
    view.tabs.append(std::move(tab));
  }
  return view;
}

}  // namespace

NodePickerItem legacyPickerItem(const NodeInfo& node) {
  // A flag that is not set counts as false, so a node without data is selectable and not
  // recommended.
  const bool maintenance = node.isMaintenance.value_or(false);
  const bool recommended = node.isRecommended.value_or(false);
  CandidateAttempt attempt;
  attempt.candidateId = node.id;
  attempt.nodeId = node.id;
  // A node without a name shows its id, so the card's entry does not go nameless.
  attempt.name = node.name.isEmpty() ? node.id : node.name;
  attempt.country = node.country;
  attempt.region = node.region;
  attempt.priority = 50;
  attempt.status = maintenance ? QStringLiteral("maintenance") : QStringLiteral("public");
  attempt.health = QStringLiteral("unknown");
  attempt.label = recommended ? QStringLiteral("推荐") : QString();
  attempt.selectable = !maintenance;
  attempt.recommended = recommended;

  LogicalLine line;
  line.id = node.id;
  line.countryName = node.country;
  line.region = node.region;
  // The list takes a copy, which leaves attempt intact for the move into the item below. The line
  // and the item then hold equal attempts.
  line.attempts = {attempt};
  return NodePickerItem{std::move(line), std::move(attempt), node};
}

// Puts keys containing "shanghai" first and those containing "shenzhen" last, with the others
// between them by key. The keys beijing, shenzhen, guangzhou, shanghai come out as shanghai,
// beijing, guangzhou, shenzhen.
NodePickerGroups orderedChinaGroups(const QList<NodePickerItem>& chinaItems) {
  NodePickerGroups groups = NodeCatalogV2::groupChinaByRegion(chinaItems);
  const auto rank = [](const QString& key) {
    if (key.contains(u"shanghai")) return 0;
    if (key.contains(u"shenzhen")) return 2;
    return 1;
  };
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    const int ra = rank(a.first);
    const int rb = rank(b.first);
    if (ra != rb) return ra < rb;
    // Two groups that both rank 0, or both rank 2, compare as equal, and the stable sort leaves
    // them in the order groupChinaByRegion gave.
    return ra == 1 && QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
  });
  return groups;
}

LineCardView lineCardViewFor(const AppLocalizations& l10n, const NodePickerItem& item, const LinePickerInput& input,
                             bool showPort) {
  const CandidateAttempt& entry = item.attempt;
  LineCardView card;
  card.key = item.cardSemanticsKey();
  card.icon = nodeRegionIcon(item);
  card.title = localizedPickerCardTitle(l10n, item);
  card.testing = isTestingCandidate(item);
  // The testing tag takes precedence: a recommended line that is under test shows only that tag.
  if (!card.testing && shouldShowRecommendedBadge(item)) {
    card.tags.append({text(l10n, u"推荐", u"Recommended"), false});
  }
  if (card.testing) card.tags.append({QStringLiteral("内测"), true});
  card.summary = nodeSummaryLine(item);
  card.summaryColour = card.testing ? QColor::fromRgba(AppThemeTokens::kAmber) : AppThemeTokens::mutedText();
  card.meta = nodeMetaLineLocalized(l10n, item, showPort);
  card.selectable = entry.selectable;
  card.selected = input.selectedNode && entry.nodeId == input.selectedNode->id;
  // The id alone is not enough; an id that is still set while disconnected marks no card.
  card.connected = input.connected && input.connectedNodeId && entry.nodeId == *input.connectedNodeId;
  card.action = nodeActionLabelLocalized(l10n, card.connected, card.selectable, card.selected,
                                         isTemporaryPublicUnavailable(item));
  // Connected is tested before selected, so a line that is both gets the green action word.
  if (card.connected) {
    card.actionColour = QColor::fromRgba(AppThemeTokens::kGreen);
  } else if (card.selected) {
    card.actionColour = AppThemeTokens::accent();
  } else {
    card.actionColour = AppThemeTokens::mutedText();
  }
  // Selected and connected share one outline, which also wins over the amber of a testing line.
  // With none of the three the outline stays unset and paintCard draws a thin hairline.
  if (card.selected || card.connected) {
    card.outline = AppThemeTokens::accent();
  } else if (card.testing) {
    card.outline = QColor::fromRgba(AppThemeTokens::kAmber);
  }
  return card;
}

LinePickerView buildLinePickerView(const AppLocalizations& l10n, const LinePickerInput& input) {
  if (input.load.catalog) return catalogueView(l10n, input, *input.load.catalog);
  return basicView(l10n, input);
}

// No value means that no question is needed, and LinePickerActions then goes on without a dialog.
std::optional<LineWarningTexts> lineWarningFor(const AppLocalizations& l10n, const NodePickerItem& item) {
  if (!item.attempt.needsConfirm()) return std::nullopt;
  // Reading the warning relies on needsConfirm() being true only when one is set. The texts are
  // positional: title, message, cancel, continue.
  return LineWarningTexts{text(l10n, u"确认选择", u"Confirm location"), platform::trimWs(*item.attempt.warning),
                          text(l10n, u"取消", u"Cancel"), text(l10n, u"继续", u"Continue")};
}

}  // namespace brisvale
