#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace brisvale {

class FitTextLabel;
class Tappable;

// A row of equal tabs (or tabs as wide as their labels) over a hairline: the current tab's label in the main text colour with an
// accent underline that slides to a newly chosen tab (AppMotion), the others muted. Each tab is
// a Tappable (hand, hover, Tab focus, Enter) carrying its automation key. A tap on another tab
// moves the current index and reports it once (currentIndexChanged); setting the index from
// code reports nothing, so an owner can start on any tab without hearing of it.
class ScopeTabBar final : public QWidget {
  Q_OBJECT

 public:
  struct Tab {
    QString label;
    QString key;  // automation key of the tab
  };

  explicit ScopeTabBar(const QList<Tab>& tabs, int initialIndex = 0, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ScopeTabBar)

  int count() const { return static_cast<int>(tabs_.size()); }
  int currentIndex() const { return current_; }
  // Moves the current tab without reporting it; out of range is ignored.
  void setCurrentIndex(int index);
  // The labels in tab order (extra or missing labels are ignored).
  void setLabels(const QStringList& labels);
  // Tabs as wide as their labels, from the leading edge (for a bar inside a horizontal scroll
  // area), instead of equal shares of the width.
  void useLabelWidths();
  bool usesLabelWidths() const { return labelWidths_; }
  QString label(int index) const;
  Tappable* tab(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A tap chose another tab; `index` is the new current one.
  void currentIndexChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void choose(int index);
  void restyle();
  void applyLabelWidths();
  QRectF indicatorRect(qreal position) const;

  QList<Tappable*> tabs_;
  QList<FitTextLabel*> labels_;
  int current_ = 0;
  bool labelWidths_ = false;
  qreal indicator_ = 0;  // the underline's position, in tabs (slides between indices)
  QVariantAnimation* slide_ = nullptr;
};

}  // namespace brisvale
