#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class GlassCard;
class IconLabel;

// One question and its answer (a plain value).
struct CompactFaqItem {
  QString question;
  QString answer;
  bool operator==(const CompactFaqItem&) const = default;
};

// An expandable question, collapsed at first: the header (the question, body-medium, weight
// 600, line height 1.25, padding 12 across, and a muted expand arrow) toggles the answer
// below it (body-small, muted, line height 1.4, padding 12 left, right and below).
class CompactFaqTile final : public QWidget {
  Q_OBJECT

 public:
  explicit CompactFaqTile(const CompactFaqItem& item, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CompactFaqTile)

  const CompactFaqItem& item() const { return item_; }
  void setItem(const CompactFaqItem& item);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  Tappable& header() const { return *header_; }

 signals:
  void expandedChanged(bool expanded);

 private:
  CompactFaqItem item_;
  Tappable* header_;
  ElidedLabel* question_;
  IconLabel* arrow_;
  QWidget* answerBox_;
  ElidedLabel* answer_;
  bool expanded_ = false;
};

// The questions in one card without inner padding, a 1 px divider (white at 20 %) before every
// tile but the first. Tiles open and close independently; setItems keeps a tile (and whether it
// is open) for each question that stays.
class CompactFaqList final : public QWidget {
  Q_OBJECT

 public:
  explicit CompactFaqList(const QList<CompactFaqItem>& items, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CompactFaqList)

  void setItems(const QList<CompactFaqItem>& items);
  const QList<CompactFaqTile*>& tiles() const { return tiles_; }

 private:
  QWidget* column_;
  QList<CompactFaqTile*> tiles_;
};

}  // namespace brisvale
