#pragma once

#include <QList>
#include <QWidget>

#include "pages/plans/dedicated_region_panel_model.h"
#include "pages/plans/region_panel_parts.h"

class QVBoxLayout;

namespace brisvale {

class ElidedLabel;
class FlowLayout;
class IconLabel;
class PlainLabel;
class Tappable;

// The built-in international choices inside a frosted card: the recommended country chips, a
// line that they can be ordered at once, the toggle "更多地区（需确认）" / "More locations (review
// required)" ("locationRegion.more", arrow up while expanded) and, expanded, the orange review
// line over the review chips. Starts collapsed; the expansion is its own and survives every
// setModel (a rebuild of its owner), and is lost only with the panel. A tap on a chip reports
// its code; the selection shown always comes from the model.
class LocationRegionPanel final : public QWidget {
  Q_OBJECT

 public:
  LocationRegionPanel(const LocationRegionModel& model, RegionTap onSelected, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LocationRegionPanel)

  void setModel(const LocationRegionModel& model);
  void setOnSelected(RegionTap onSelected);
  bool isExpanded() const { return expanded_; }
  const QList<RegionChip*>& recommendedChips() const { return recommended_; }
  const QList<RegionChip*>& reviewChips() const { return review_; }

 private:
  void toggle();
  void setChips(QList<RegionChip*>& chips, FlowLayout& flow, QWidget& parent, const QList<RegionChipModel>& models);

  LocationRegionModel model_;
  RegionTap onSelected_;
  bool expanded_ = false;
  ElidedLabel* title_;
  QWidget* recommendedBox_;
  FlowLayout* recommendedFlow_;
  ElidedLabel* hint_;
  Tappable* more_;
  ElidedLabel* moreLabel_;
  IconLabel* moreArrow_;
  QWidget* expandedBox_;
  ElidedLabel* reviewHint_;
  QWidget* reviewBox_;
  FlowLayout* reviewFlow_;
  QList<RegionChip*> recommended_;
  QList<RegionChip*> review_;
};

}  // namespace brisvale
