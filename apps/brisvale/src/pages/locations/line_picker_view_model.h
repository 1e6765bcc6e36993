#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "l10n/app_localizations.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "pages/node_display_helpers.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// What the line picker is opened with; fixed for the life of the picker.
struct LinePickerInput {
  NodesLoadResult load;
  std::optional<NodeInfo> selectedNode;
  std::optional<QString> connectedNodeId;  // set only while connected
  bool connected = false;
  bool showOperatorTabs = false;  // display only: it unlocks nothing else
};

// A small pill next to a card's title: the accent form, or the amber warning form.
struct LineCardTag {
  QString text;
  bool warning = false;
  bool operator==(const LineCardTag&) const = default;
};

// Everything a card shows, in the active language.
struct LineCardView {
  QString key;  // "node-card-<node id>": automation key and accessible name
  NodeRegionIcon icon = NodeRegionIcon::globe;
  QString title;
  QList<LineCardTag> tags;
  QString summary;
  QString meta;  // empty: no third line
  QString action;
  QColor summaryColour;
  QColor actionColour;
  std::optional<QColor> outline;  // none: the hairline
  bool selectable = false;        // tappable; dimmed to 55 % otherwise
  bool selected = false;
  bool connected = false;
  bool testing = false;
};

// One row of a tab's list: a region heading of the Mainland China tab, or a card.
struct LinePickerRow {
  enum class Kind { section, card };
  Kind kind = Kind::card;
  QString sectionKey;  // "node-region-shanghai"...
  QString sectionTitle;
  int item = -1;  // the card's entry in LinePickerTab::items
  LineCardView card;
};

struct LinePickerTab {
  QString label;
  QString key;  // empty in the basic picker
  QString emptyText;
  bool showPort = false;
  QList<NodePickerItem> items;  // the entries of the cards, in row order
  QList<LinePickerRow> rows;
};

// The whole picker: the catalogue picker, or the basic one over the plain node list when the
// catalogue is absent.
struct LinePickerView {
  bool basic = false;
  std::optional<QString> notice;  // the basic picker's notice when a fallback reason is known
  bool scrollingTabs = false;     // four tabs scroll from the leading edge; two fill the width
  QList<LinePickerTab> tabs;
};

// The item the basic picker makes of a plain node: one line with one entry point.
NodePickerItem legacyPickerItem(const NodeInfo& node);

// The Mainland China groups in heading order: "shanghai" first, "shenzhen" last, the others by
// key; entries in catalogue order inside each.
NodePickerGroups orderedChinaGroups(const QList<NodePickerItem>& chinaItems);

LineCardView lineCardViewFor(const AppLocalizations& l10n, const NodePickerItem& item, const LinePickerInput& input,
                             bool showPort);

// Pure: the same input and language give the same rows in the same order, so a language change
// only replaces texts.
LinePickerView buildLinePickerView(const AppLocalizations& l10n, const LinePickerInput& input);

// The texts of the warning asked before an entry point with one is chosen.
struct LineWarningTexts {
  QString title;
  QString message;  // the warning trimmed
  QString cancel;
  QString proceed;
};
// None when the entry needs no confirmation (no warning, or one of blanks).
std::optional<LineWarningTexts> lineWarningFor(const AppLocalizations& l10n, const NodePickerItem& item);

}  // namespace brisvale
