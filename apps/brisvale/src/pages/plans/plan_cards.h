#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "pages/plans/plan_card_rules.h"

class QGridLayout;
class QVBoxLayout;

// The product matrix card and the compact grid of the plans screen and the wizard.
namespace brisvale {

class ElidedLabel;
class FitTextLabel;
class GlassCard;
class StatusPill;

// One product as a card: the title (2 lines on a wide window, else 4) with the value badge in
// the accent at its right, the price line in the accent, the feature lines in muted small text,
// and the activation tag (green instant, orange review, grey pending; at the right edge on a
// wide window). A highlighted card has a border in the accent at 45 %. Tappable only when the
// model is (neither disabled nor pending). Named with the model's key. Dense text sizes when
// told (the grid decides).
class ProductMatrixCard final : public QWidget {
  Q_OBJECT

 public:
  ProductMatrixCard(const ProductMatrixCardModel& model, std::function<void()> onTap, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ProductMatrixCard)

  void setModel(const ProductMatrixCardModel& model);
  void setOnTap(std::function<void()> onTap);
  // Wide: the title in 2 lines, the tag at the right, dense sizes. Dense alone: smaller texts.
  void setLayoutMode(bool wide, bool dense);
  const ProductMatrixCardModel& model() const { return model_; }
  bool isDense() const { return dense_; }
  GlassCard& card() const { return *card_; }
  // The colour the activation tag takes for its tone.
  static QColor toneColour(DedicatedActivationTone tone);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply();
  // A short title keeps its one line next to the value badge, which is drawn smaller instead.
  void fitTitleRow();

  ProductMatrixCardModel model_;
  std::function<void()> onTap_;
  bool wide_ = false;
  bool dense_ = false;
  GlassCard* card_;
  ElidedLabel* title_;
  FitTextLabel* valueBadge_;
  FitTextLabel* price_;
  QWidget* features_;  // the feature lines, after the price (readers follow the widgets' order)
  QList<ElidedLabel*> featureLabels_;
  QWidget* tagRow_;
  StatusPill* tag_;
};

// The cards of one product section. With the desktop flag: rows of min(4, n) equal cells (on a
// narrow window min(2, n)), 8 px apart, in order, each row as high as its tallest card, trailing
// cells empty. Without it: two columns 8 px apart of cells 1.14 times as wide as high (taller
// where a card's text needs it), at their full height (no scrolling of its own). Cards are kept
// by key: the same keys in the same order update in place. A wide window (700 px or more, told
// by the page) uses the wide card layout; a narrow one the dense text sizes only where a cell is
// less than 138 px high.
class CompactPlanGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 8;
  static constexpr qreal kCellAspect = 1.14;
  static constexpr int kDenseBelowHeight = 138;
  static constexpr int kMaxDesktopColumns = 4;

  using Tap = std::function<void(int index)>;

  explicit CompactPlanGrid(bool desktop, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CompactPlanGrid)

  void setCards(const QList<ProductMatrixCardModel>& cards, Tap onTap);
  void setWideWindow(bool wide);
  const QList<ProductMatrixCard*>& cards() const { return cards_; }
  bool isDesktop() const { return desktop_; }
  // Desktop: the cells per row.
  int columns() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeCards();
  void updateModes();

  bool desktop_;
  bool wide_ = false;
  QList<ProductMatrixCard*> cards_;
  QGridLayout* rows_ = nullptr;
};

}  // namespace brisvale
