#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class GlassCard;
class IconDisc;
class StatusPill;

struct NodeCardPill {
  QString text;
  QColor colour;

  bool operator==(const NodeCardPill&) const = default;
};

// What the current-line card shows.
struct CurrentNodeCardView {
  bool hasNode = false;  // false: the globe is crossed out
  QString title;
  QString subtitle;
  // Only for a node from the line list's entry points with a presentation label.
  bool showPills = false;
  std::optional<NodeCardPill> labelPill;  // the label, coloured by the entry's health
  NodeCardPill currentPill;               // "当前选择" / "Current"
  std::optional<QString> shortStatus;     // warning or health reason, at most two lines

  bool operator==(const CurrentNodeCardView&) const = default;
};

CurrentNodeCardView currentNodeCardViewFor(const AppLocalizations& l10n, const std::optional<NodeInfo>& node,
                                           const std::optional<NodeCatalogV2>& catalog);
// The node's warning, else its health reason (trimmed), else the entry's status hint.
std::optional<QString> nodeCardShortStatus(const NodeInfo& node, const std::optional<NodePickerItem>& item);

// The selected line on the home screen ("current-node-card", a button): a gradient disc with a
// globe, the title and subtitle, and for entry-point nodes the pills and the status text. The
// whole card runs its action (the line picker), with or without a node.
class CurrentNodeCard final : public QWidget {
  Q_OBJECT

 public:
  explicit CurrentNodeCard(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CurrentNodeCard)

  void setView(const CurrentNodeCardView& view);
  const CurrentNodeCardView& view() const { return view_; }
  void setAction(TapAction action);
  GlassCard& card() const { return *card_; }

 private:
  CurrentNodeCardView view_;
  GlassCard* card_;
  IconDisc* disc_;
  ElidedLabel* title_;
  ElidedLabel* subtitle_;
  QWidget* pills_;
  StatusPill* labelPill_;
  StatusPill* currentPill_;
  ElidedLabel* status_;
};

}  // namespace brisvale
