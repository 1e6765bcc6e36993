#pragma once

#include <QList>
#include <QWidget>

#include "pages/plans/dedicated_region_panel_model.h"
#include "pages/plans/region_panel_parts.h"

class QVBoxLayout;

// The bodies of the scoped region panel's two tabs, each updated in place from its part of the
// panel model.
namespace brisvale {

class ElidedLabel;
class GlassCard;

// The Mainland China tab: the coming-soon card ("domesticScope.comingSoon"), nothing to pick;
// or the review line over the city rows, each with its review tag.
class DomesticDedicatedScopeBody final : public QWidget {
  Q_OBJECT

 public:
  DomesticDedicatedScopeBody(const DomesticScopeModel& model, RegionTap onTap, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DomesticDedicatedScopeBody)

  void setModel(const DomesticScopeModel& model);
  void setOnTap(RegionTap onTap);
  bool showsComingSoon() const;
  const QList<RegionTile*>& rows() const { return list_->tiles(); }

 private:
  DomesticScopeModel model_;
  RegionTap onTap_;
  GlassCard* comingSoon_;
  ElidedLabel* comingSoonTitle_;
  ElidedLabel* comingSoonMessage_;
  QWidget* choices_;
  ElidedLabel* hint_;
  RegionList* list_;
};

// The International tab from the catalogue: "🔥 热门推荐" / "Featured" over the featured grid and
// its line, then a header and a row list per continent, and, when anything needs review, the
// review line at the end.
class CatalogInternationalRegionPanel final : public QWidget {
  Q_OBJECT

 public:
  CatalogInternationalRegionPanel(const CatalogInternationalModel& model, RegionTap onTap, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CatalogInternationalRegionPanel)

  void setModel(const CatalogInternationalModel& model);
  void setOnTap(RegionTap onTap);
  RegionFeaturedGrid& featuredGrid() const { return *featured_; }
  // Every card and row, featured first.
  QList<RegionTile*> tiles() const;
  QStringList sectionTitles() const;
  bool showsReviewHint() const;

 private:
  struct Section {
    QWidget* box;
    RegionSectionHeader* header;
    RegionList* list;
  };

  void setSections(const QList<RegionSectionModel>& sections);

  CatalogInternationalModel model_;
  RegionTap onTap_;
  QWidget* featuredBox_;
  RegionSectionHeader* featuredHeader_;
  RegionFeaturedGrid* featured_;
  ElidedLabel* featuredHint_;
  QWidget* sectionsBox_;  // the continents, before the review hint (readers follow the widgets' order)
  QVBoxLayout* sectionsColumn_;
  QList<Section> sections_;
  ElidedLabel* reviewHint_;
};

}  // namespace brisvale
