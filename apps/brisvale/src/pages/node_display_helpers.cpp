/*
 * Turns node entries into what the line picker shows: which entries appear, in what order and with
 * which words. The tab filter, the recommended badge and the summary line share
 * isUnavailableStatus(), so a status added there changes all three. The badge test in turn feeds
 * both the sort rank and the summary. nodeAvailabilityLabel() supplies a tag of the meta line and
 * is also the summary's last resort.
 */
#include "pages/node_display_helpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "l10n/country_names.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

bool isUnavailableStatus(const QString& status) {
  return status == u"maintenance" || status == u"deprecated" || status == u"failed";
}

// Takes pointers so that the candidate strings are not copied into the list; they have to stay
// alive for the call. Returns an empty string when every candidate is blank.
QString firstNonEmptyTrimmed(std::initializer_list<const QString*> texts) {
  for (const QString* text : texts) {
    const QString trimmed = platform::trimWs(*text);
    if (!trimmed.isEmpty()) return trimmed;
  }
  return {};
}

// _regionLabel: the first non-empty of the entry's region name, the line's region name and the
// entry's region, each trimmed.
QString regionLabel(const NodePickerItem& item) {
  return firstNonEmptyTrimmed({&item.attempt.regionName, &item.line.regionName, &item.attempt.region});
}

// _pickerRegionLabel: the first non-empty (untrimmed) of the same three, as a city name.
QString pickerRegionLabel(const AppLocalizations& l10n, const NodePickerItem& item) {
  // Starts at the last candidate, so when all three are empty the blank check below returns an
  // empty string. The choice tests for empty rather than blank: a regionName of one space is
  // chosen and gives an empty result, while regionLabel() would move on to the next text.
  const QString* chosen = &item.attempt.region;
  for (const QString* text : {&item.attempt.regionName, &item.line.regionName, &item.attempt.region}) {
    if (!text->isEmpty()) {
      chosen = text;
      break;
    }
  }
  if (platform::isBlank(*chosen)) return {};
  return regionCityDisplayName(l10n, *chosen);
}

QString sortName(const NodePickerItem& item) {
  return platform::isBlank(item.attempt.name) ? item.attempt.nodeId : item.attempt.name;
}

}  // namespace

bool visibleInPublicNodeTab(const NodePickerItem& item) {
  const CandidateAttempt& a = item.attempt;
  if (isTestingNodeItem(item)) return false;
  // These refusals come before the selectable test, so an entry in "maintenance" stays hidden even
  // when it is marked selectable.
  if (a.status == u"testing" || isUnavailableStatus(a.status)) return false;
  if (a.label == u"已下线" || a.label == u"测试") return false;
  if (a.selectable) return true;
  // An entry that cannot be selected gets through on the exact status "public" alone; these are
  // the ones isTemporaryPublicUnavailable() picks out.
  return a.status == u"public";
}

QList<NodePickerItem> filterPublicTabNodes(const QList<NodePickerItem>& items) {
  QList<NodePickerItem> visible;
  for (const NodePickerItem& item : items) {
    if (visibleInPublicNodeTab(item)) visible.append(item);
  }
  return visible;
}

bool isTemporaryPublicUnavailable(const NodePickerItem& item) {
  return !item.attempt.selectable && visibleInPublicNodeTab(item);
}

bool shouldShowRecommendedBadge(const NodePickerItem& item) {
  return !isTestingCandidate(item) && item.attempt.selectable && !isUnavailableStatus(item.attempt.status) &&
         item.attempt.recommended;
}

bool canSeeOpsNodeTabs(const std::optional<QString>& role) {
  if (!role) return false;
  const QString normalised = platform::trimWs(*role).toLower();
  return normalised == u"admin" || normalised == u"ops" || normalised == u"tester" || normalised == u"internal_test";
}

int nodePickerSortRank(const NodePickerItem& item, const std::optional<QString>& selectedNodeId) {
  // Lower ranks sort first. The badge requires a selectable, non-testing entry, so its -100 comes
  // together with the -10: a recommended entry has -110, or -1110 when it is also selected. The
  // -1000 outweighs the other two together, which keeps a selected entry on top even if it can no
  // longer be chosen.
  int rank = 0;
  if (selectedNodeId && *selectedNodeId == item.attempt.nodeId) rank -= 1000;
  if (shouldShowRecommendedBadge(item)) rank -= 100;
  if (item.attempt.selectable && !isTestingCandidate(item)) rank -= 10;
  return rank;
}

QList<NodePickerItem> sortNodePickerItems(const QList<NodePickerItem>& items,
                                          const std::optional<QString>& selectedNodeId) {
  // Holds the rank and name worked out once per entry, so the comparisons need not repeat it. item
  // points into `items`, which must not change until the sorted copy is filled.
  struct Keyed {
    int rank;
    QString name;
    const NodePickerItem* item;
  };
  QList<Keyed> keyed;
  keyed.reserve(items.size());
  for (const NodePickerItem& item : items)
    keyed.append({nodePickerSortRank(item, selectedNodeId), sortName(item), &item});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });
  QList<NodePickerItem> sorted;
  sorted.reserve(items.size());
  for (const Keyed& k : keyed) sorted.append(*k.item);
  return sorted;
}

QString nodeDisplayTitle(const NodePickerItem& item) {
  const QString name = platform::trimWs(item.attempt.name);
  // The fallback node id is returned as it stands, without trimming.
  return name.isEmpty() ? item.attempt.nodeId : name;
}

QString localizedPickerCardTitle(const AppLocalizations& l10n, const NodePickerItem& item) {
  const QString code = platform::trimWs(item.attempt.country).toUpper();
  const QString title = nodeDisplayTitle(item);
  // For CN the label is fixed here and countryDisplayName() is not asked.
  const QString countryLabel = code == u"CN"
                                   ? zhOrEn(l10n, QStringLiteral("中国大陆"), QStringLiteral("Mainland China"))
                                   : countryDisplayName(l10n, code);
  const QString lineCountry = platform::trimWs(item.line.countryName);
  if (code == u"CN") {
    const QString region = pickerRegionLabel(l10n, item);
    if (!title.isEmpty()) {
      if (region.isEmpty()) return title;
      if (title.startsWith(region) || title.contains(QStringLiteral("· ") + region)) return title;
      return region + QStringLiteral(" · ") + title;
    }
    return region.isEmpty() ? countryLabel : region;
  }
  // A title that merely repeats the country, as its code or as the line's country name in any
  // case, gives way to the country name in the active language. So "JP" for country JP shows the
  // localised name.
  if (title == lineCountry || title == code || QString::compare(title, lineCountry, Qt::CaseInsensitive) == 0) {
    return countryLabel;
  }
  const QString region = pickerRegionLabel(l10n, item);
  // Outside CN a known region replaces the node's own title. That title is used just when the
  // region is empty or reads the same as the country label.
  if (!region.isEmpty() && region != countryLabel) return countryLabel + QStringLiteral(" · ") + region;
  return title.isEmpty() ? countryLabel : title;
}

QString localizedCatalogRegionTitle(const AppLocalizations& l10n, const QString& regionKey,
                                    const QList<NodePickerItem>& items) {
  if (items.isEmpty()) return {};
  // The first entry names the whole group, so the caller should pass entries of one region.
  // regionKey is consulted only when that entry has neither region name.
  const NodePickerItem& first = items.first();
  QString text = first.attempt.regionName;
  if (text.isEmpty()) text = first.line.regionName;
  if (text.isEmpty()) {
    if (regionKey.contains(u"shanghai")) return zhOrEn(l10n, QStringLiteral("上海"), QStringLiteral("Shanghai"));
    if (regionKey.contains(u"shenzhen")) return zhOrEn(l10n, QStringLiteral("深圳"), QStringLiteral("Shenzhen"));
    text = first.attempt.region;
  }
  return regionCityDisplayName(l10n, text);
}

QString nodeAvailabilityLabel(bool selectable, const QString& health, const QString& status) {
  // Tested before selectable, so a testing entry reads as unstable whether or not it can be
  // chosen.
  if (status == u"testing") return QStringLiteral("不稳定");
  if (selectable) {
    if (health == u"degraded" || health == u"unhealthy") return QStringLiteral("异常");
    return QStringLiteral("在线");
  }
  if (status == u"public") return QStringLiteral("暂不可用");
  if (status == u"maintenance" || status == u"deprecated") return QStringLiteral("维护中");
  return QStringLiteral("不可用");
}

QString nodeSummaryLine(const NodePickerItem& item) {
  const CandidateAttempt& a = item.attempt;
  if (isTestingCandidate(item)) return QStringLiteral("内测线路 · 仅运维排障");
  if (a.selectable && !isUnavailableStatus(a.status)) {
    QStringList parts;
    const QString label = platform::trimWs(a.label);
    // The label "推荐" is dropped here because that word is added below, and only when the badge
    // conditions hold. A label "高速" with the badge gives "高速 · 推荐"; without it, "高速".
    if (!label.isEmpty() && label != u"推荐" && label != u"测试") parts.append(label);
    if (shouldShowRecommendedBadge(item) && !parts.contains(QStringLiteral("推荐")))
      parts.append(QStringLiteral("推荐"));
    if (!parts.isEmpty()) return parts.join(QStringLiteral(" · "));
    if (const QString region = regionLabel(item); !region.isEmpty()) return region;
    return nodeAvailabilityLabel(true, a.health, a.status);
  }
  // Reached by entries that cannot be selected or have an unavailable status. One that is still
  // selectable despite its status gets the shorter text.
  return a.selectable ? QStringLiteral("维护中") : QStringLiteral("维护中 · 暂不可用");
}

QStringList nodeMetaTagsLocalized(const AppLocalizations& l10n, const NodePickerItem& item, bool showPort) {
  const std::optional<QString> port = showPort ? formatNodePort(item) : std::nullopt;
  QStringList parts;
  // Testing entries show no latency or availability, so without a port the list is empty and the
  // joined line is an empty string.
  if (isTestingCandidate(item)) {
    if (port) parts.append(QStringLiteral("端口 ") + *port);
    return parts;
  }
  // An absent latency leaves out its tag instead of showing a blank one. With all three present
  // the order is latency, availability, port: "响应 88ms", "在线", "端口 443".
  if (std::optional<QString> latency = formatNodeLatencyMsLocalized(l10n, item.attempt.latencyMsRecent)) {
    parts.append(*latency);
  }
  parts.append(nodeAvailabilityLabel(item.attempt.selectable, item.attempt.health, item.attempt.status));
  if (port) parts.append(QStringLiteral("端口 ") + *port);
  return parts;
}

QString nodeMetaLineLocalized(const AppLocalizations& l10n, const NodePickerItem& item, bool showPort) {
  return nodeMetaTagsLocalized(l10n, item, showPort).join(QStringLiteral(" · "));
}

QString nodeActionLabelLocalized(const AppLocalizations& l10n, bool connected, bool selectable, bool selected,
                                 bool temporarilyUnavailable) {
  // The order of the tests is the precedence: a connected entry says so even if it is no longer
  // selectable, and `selected` counts only while the entry is selectable.
  if (connected) return zhOrEn(l10n, QStringLiteral("已连接"), QStringLiteral("Connected"));
  if (selectable && selected) return zhOrEn(l10n, QStringLiteral("已选择"), QStringLiteral("Selected"));
  if (selectable) return zhOrEn(l10n, QStringLiteral("选择"), QStringLiteral("Select"));
  if (temporarilyUnavailable) return zhOrEn(l10n, QStringLiteral("暂不可用"), QStringLiteral("Unavailable"));
  return zhOrEn(l10n, QStringLiteral("不可用"), QStringLiteral("Unavailable"));
}

std::optional<qint64> roundedLatencyMs(std::optional<double> milliseconds) {
  // Has to come before the clamp, since clamping would turn an infinity into an ordinary limit
  // value and NaN has no place in the ordering.
  if (!milliseconds || !std::isfinite(*milliseconds)) return std::nullopt;
  constexpr double kLimit = 1e9;
  return static_cast<qint64>(std::llround(std::clamp(*milliseconds, -kLimit, kLimit)));
}

std::optional<QString> formatNodeLatencyMsLocalized(const AppLocalizations& l10n, std::optional<double> milliseconds) {
  const std::optional<qint64> rounded = roundedLatencyMs(milliseconds);
  if (!rounded) return std::nullopt;
  return isZh(l10n) ? QStringLiteral("响应 %1ms").arg(*rounded) : QStringLiteral("Response %1 ms").arg(*rounded);
}

std::optional<QString> formatNodePort(const NodePickerItem& item) {
  if (item.attempt.port) return QString::number(*item.attempt.port);
  // Static, so the pattern is compiled once and reused. A single digit after a colon does not
  // match: "a:1:8443" passes over ":1" and gives "8443".
  static const QRegularExpression portPattern(QStringLiteral(":(\\d{2,5})"));
  const QRegularExpressionMatch match = portPattern.match(platform::trimWs(item.attempt.endpointLabel));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

NodeRegionIcon nodeRegionIcon(const NodePickerItem& item) {
  const QString code = item.attempt.country.toUpper();
  if (code == u"CN") return NodeRegionIcon::flag;
  if (code == u"HK") return NodeRegionIcon::city;
  if (code == u"US") return NodeRegionIcon::globe;
  if (code == u"SG") return NodeRegionIcon::travelExplore;
  if (code == u"JP") return NodeRegionIcon::temple;
  // An empty or unlisted country code ends here, with the same icon as US.
  return NodeRegionIcon::globe;
}

}  // namespace brisvale
