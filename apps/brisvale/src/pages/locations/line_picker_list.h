#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

#include "pages/locations/line_picker_view_model.h"

namespace brisvale {

// The rows of one picker tab for a list view. setTab with rows of the same kinds in the same
// order (a language change) updates them in place; anything else resets the list.
class LinePickerListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    keyRole = Qt::UserRole + 1,  // the card's automation key ("node-card-<id>"), or the section's
    rowRole,                     // const LinePickerRow* (valid until the next setTab)
    selectableRole,
    selectedRole,
    connectedRole,
  };

  explicit LinePickerListModel(QObject* parent = nullptr);

  void setTab(LinePickerTab tab);
  const LinePickerTab& tab() const { return tab_; }
  // The first row with that key; invalid when there is none.
  QModelIndex indexOfKey(const QString& key) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  LinePickerTab tab_;
};

// Paints the rows: region headings, and the cards (badge, title with its tags, summary, details,
// action word; outline; dimmed when not selectable; hover tint and focus ring). Only the rows in
// view are painted; sizes come from font metrics measured once per layout.
class LineCardDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The layout under a window narrower than this many logical pixels.
  static constexpr int kCompactBelow = 360;

  struct Metrics {
    int padding;
    int badge;
    int actionColumn;  // the least width of the action word's column
    int titlePx;
    int bodyPx;
    int gap;  // between cards
  };
  static Metrics metricsFor(bool compact);

  explicit LineCardDelegate(QObject* parent = nullptr);

  void setCompact(bool compact);
  bool isCompact() const { return compact_; }
  const Metrics& metrics() const { return metrics_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintSection(QPainter& painter, const QRect& rect, const LinePickerRow& row) const;
  void paintCard(QPainter& painter, const QStyleOptionViewItem& option, const LinePickerRow& row) const;
  QRectF paintBadge(QPainter& painter, const QRect& inner, const LineCardView& card) const;
  void paintTitleRow(QPainter& painter, const LineCardView& card, const QRect& row) const;
  void paintInteractionTint(QPainter& painter, const QStyleOptionViewItem& option, const QPainterPath& shape,
                            bool selectable) const;

  bool compact_ = false;
  Metrics metrics_;
  QFont titleFont_;
  QFont bodyFont_;
  QFont tagFont_;
  QFont actionFont_;
  QFont sectionFont_;
  int titleHeight_ = 0;
  int bodyHeight_ = 0;
};

// The list of one tab: a transparent list view of the model's rows, one delegate, scrolled by
// pixels. A click on a selectable card, or Enter / Space on the current one, reports the card.
// Its selection is the selected line's card (readers: the cards selectable, that one selected).
class LinePickerList final : public QListView {
  Q_OBJECT

 public:
  explicit LinePickerList(QWidget* parent = nullptr);

  LinePickerListModel& rows() const { return *model_; }
  LineCardDelegate& delegate() const { return *delegate_; }
  // The card's rectangle in the viewport after scrolling it into view; empty when it is absent.
  QRect revealCard(const QString& key);

 signals:
  // A selectable card was activated; `item` indexes LinePickerTab::items.
  void cardActivated(int item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  void activate(const QModelIndex& index);
  void selectSelectedCards();
  void onReaderSelection(const QItemSelection& selected);

  LinePickerListModel* model_;
  LineCardDelegate* delegate_;
  bool syncingSelection_ = false;
};

}  // namespace brisvale
