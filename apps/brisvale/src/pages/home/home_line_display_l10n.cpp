/*
 * Words the current-line card in the user's language from a node and, when there is one, its
 * catalogue entry. Title and subtitle go through the same three cases: no node, a node with an
 * entry, a node alone. With an entry, the parts come from the attempt and its line through
 * countryLabel and regionLabel, and joined drops those that are blank.
 */
#include "pages/home/home_line_display_l10n.h"

#include <QStringList>

#include "l10n/country_names.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

using platform::trimWs;

QString chooseLine(const AppLocalizations& l10n) {
  return zhOrEn(l10n, QStringLiteral("选择线路"), QStringLiteral("Choose a line"));
}

QString tapToPick(const AppLocalizations& l10n) {
  return zhOrEn(l10n, QStringLiteral("点击选择要使用的线路"), QStringLiteral("Tap to pick a line"));
}

QString countryLabel(const AppLocalizations& l10n, const QString& code, const QString& lineCountryName) {
  const QString upper = trimWs(code).toUpper();
  if (upper == QLatin1String("CN")) return zhOrEn(l10n, QStringLiteral("中国大陆"), QStringLiteral("Mainland China"));
  const QString name = countryDisplayName(l10n, code);
  const QString lineName = trimWs(lineCountryName);
  // A name equal to the upper-cased code says no more than the code itself, so the line's own
  // country name replaces it when there is one.
  if (name == upper && !lineName.isEmpty()) return lineName;
  return name;
}

QString regionLabel(const AppLocalizations& l10n, const QString& a, const QString& b, const QString& c) {
  const QString& chosen = !a.isEmpty() ? a : !b.isEmpty() ? b : c;
  const QString trimmed = trimWs(chosen);
  if (trimmed.isEmpty()) return {};
  return regionCityDisplayName(l10n, trimmed);
}

// Skips blank parts so that no separator is left dangling: "Japan", "" and "n1" give "Japan · n1".
QString joined(const QStringList& parts) {
  QStringList kept;
  for (const QString& part : parts) {
    if (!platform::isBlank(part)) kept.append(part);
  }
  return kept.join(QStringLiteral(" · "));
}

}  // namespace

QString localizedNodeCardTitle(const AppLocalizations& l10n, const std::optional<NodeInfo>& node,
                               const std::optional<NodePickerItem>& item) {
  if (!node) return chooseLine(l10n);
  if (!item) {
    const QString name = trimWs(node->name);
    const QString country = countryDisplayName(l10n, node->country);
    // An empty id is in every name; only a real id marks a name made of it.
    const bool nameHasId = !node->id.isEmpty() && name.contains(node->id);
    // With the id "hk-01", the name "Node hk-01" contains the id, so the country is shown instead.
    if (name.isEmpty() || name == country || nameHasId) return country;
    return name;
  }
  const CandidateAttempt& entry = item->attempt;
  return joined({countryLabel(l10n, entry.country, item->line.countryName),
                 regionLabel(l10n, entry.regionName, item->line.regionName, entry.region)});
}

QString localizedNodeCardSubtitle(const AppLocalizations& l10n, const std::optional<NodeInfo>& node,
                                  const std::optional<NodePickerItem>& item) {
  if (!node) return tapToPick(l10n);
  if (item) {
    const CandidateAttempt& entry = item->attempt;
    return joined({countryLabel(l10n, entry.country, item->line.countryName),
                   regionLabel(l10n, entry.regionName, item->line.regionName, entry.region), trimWs(entry.nodeId)});
  }
  const QString regionSource = node->regionName.isEmpty() ? trimWs(node->region) : node->regionName;
  const QString text = joined({countryDisplayName(l10n, node->country), regionCityDisplayName(l10n, regionSource)});
  // Blank country and region names leave nothing to join, so the prompt stands in for an empty
  // line.
  return text.isEmpty() ? tapToPick(l10n) : text;
}

QString localizedPresentationLabel(const AppLocalizations& l10n, const QString& label) {
  const QString trimmed = trimWs(label);
  // The match uses the trimmed text, but a label that does not match goes back with its spaces
  // intact.
  if (trimmed == QStringLiteral("推荐") || trimmed.toLower() == QLatin1String("recommended")) {
    return zhOrEn(l10n, QStringLiteral("推荐"), QStringLiteral("Recommended"));
  }
  return label;
}

}  // namespace brisvale
