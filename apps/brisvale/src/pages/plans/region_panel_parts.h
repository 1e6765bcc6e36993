#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "pages/plans/dedicated_region_panel_model.h"
#include "widgets/accessible_semantics.h"
#include "widgets/selectable_tile.h"

class QVBoxLayout;

// The parts the region panels are made of: the flag badge, the review tag, the section header,
// featured cards and list rows of regions, the featured grid and the row list, and the country
// chips. Each is built once and updated in place from its part of the panel model.
namespace brisvale {

class AspectGridLayout;
class ElidedLabel;
class FitTextLabel;
class IconLabel;
class PlainLabel;

// What a tap on a region reports: its region code.
using RegionTap = std::function<void(const QString& code)>;

// A round badge with a flag emoji.
class RegionCountryBadge final : public QWidget, public AccessibleSemantics {
  Q_OBJECT

 public:
  explicit RegionCountryBadge(int diameter, QWidget* parent = nullptr);
  void setFlag(const QString& flag);
  QString flag() const { return flag_; }
  QString accessibleText() const override { return flag_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString flag_;
};

// An orange pill with its label on one line.
class RegionReviewTag final : public QWidget {
  Q_OBJECT

 public:
  explicit RegionReviewTag(const QString& label, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  QString label() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ElidedLabel* label_;
};

// The emoji followed by the title in bold.
class RegionSectionHeader final : public QWidget {
  Q_OBJECT

 public:
  RegionSectionHeader(const QString& emoji, const QString& title, QWidget* parent = nullptr);
  void setTexts(const QString& emoji, const QString& title);
  QString title() const;

 private:
  PlainLabel* emoji_;
  ElidedLabel* title_;
};

// One region as a featured card (compact: the review label in small orange text under the name,
// a small trailing icon, the border orange when marked for review) or as a list row (the review
// tag beside the name, the border the accent when selected and faint otherwise). Either way the
// trailing icon is a filled accent check when selected, else a grey chevron; a tap anywhere
// reports the item's region code. Key "dedicatedRegion.<region code>".
class RegionTile final : public SelectableTile {
  Q_OBJECT

 public:
  enum class Form { card, row };

  RegionTile(Form form, const RegionTileModel& model, const QString& reviewLabel, RegionTap onTap,
             QWidget* parent = nullptr);

  void setModel(const RegionTileModel& model, const QString& reviewLabel);
  void setOnTap(RegionTap onTap);
  const RegionTileModel& model() const { return model_; }
  Form form() const { return form_; }
  QString label() const;
  // The review label or tag shows.
  bool showsReview() const;

 private:
  Form form_;
  RegionTileModel model_;
  RegionTap onTap_;
  RegionCountryBadge* badge_;
  ElidedLabel* label_;
  ElidedLabel* reviewText_ = nullptr;     // card
  RegionReviewTag* reviewTag_ = nullptr;  // row
  IconLabel* trailing_;
};

// Region tiles of one form, kept by region code: a model with the same codes in the same order
// updates the tiles in place; any other replaces them (the old ones are deleted later, so a tap
// that leads to a new list never deletes the tile it came from).
class RegionTileSet final {
 public:
  RegionTileSet(RegionTile::Form form, QLayout& layout) : form_(form), layout_(layout) {}

  void setTiles(const QList<RegionTileModel>& models, const QString& reviewLabel, const RegionTap& onTap,
                QWidget* parent);
  const QList<RegionTile*>& tiles() const { return tiles_; }

 private:
  RegionTile::Form form_;
  QLayout& layout_;
  QList<RegionTile*> tiles_;
};

// The featured cards: two columns of cells 2.8 times as wide as high from 340 px of its own
// width, else one column of cells 4.8 times as wide as high.
class RegionFeaturedGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTwoColumnsFrom = 340;

  explicit RegionFeaturedGrid(QWidget* parent = nullptr);
  void setTiles(const QList<RegionTileModel>& tiles, const QString& reviewLabel, const RegionTap& onTap);
  const QList<RegionTile*>& tiles() const { return set_.tiles(); }
  int columns() const;

 private:
  AspectGridLayout* grid_;
  RegionTileSet set_;
};

// The rows one below the other.
class RegionList final : public QWidget {
  Q_OBJECT

 public:
  explicit RegionList(QWidget* parent = nullptr);
  void setTiles(const QList<RegionTileModel>& tiles, const QString& reviewLabel, const RegionTap& onTap);
  const QList<RegionTile*>& tiles() const { return set_.tiles(); }

 private:
  QVBoxLayout* column_;
  RegionTileSet set_;
};

// One country chip: a pill with its label on one line, scaled down to fit; accent border and
// tint when selected, orange border in review style, dark border otherwise. Key
// "regionChip.<code>".
class RegionChip final : public SelectableTile {
  Q_OBJECT

 public:
  RegionChip(const RegionChipModel& model, RegionTap onTap, QWidget* parent = nullptr);
  void setModel(const RegionChipModel& model);
  void setOnTap(RegionTap onTap);
  const RegionChipModel& model() const { return model_; }
  QString label() const;

  QSize sizeHint() const override;

 private:
  RegionChipModel model_;
  RegionTap onTap_;
  FitTextLabel* label_;
};

// A muted line of text, or an orange one.
ElidedLabel* regionHintLine(const QString& text, bool orange = false, QWidget* parent = nullptr);

}  // namespace brisvale
