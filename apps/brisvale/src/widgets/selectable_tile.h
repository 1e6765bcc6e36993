#pragma once

#include <QColor>

#include "widgets/tappable.h"

class QVariantAnimation;

namespace brisvale {

// A rounded tappable box in one of three looks: plain (a faint light border on a dark fill),
// selected (the accent border over an accent tint) or review (an orange border on the dark
// fill). A change of look while shown moves the colours over 200 ms (AppMotion). Children are laid out by
// the caller's layout on it. Properties "selected" and "reviewMarked" say the look for tests
// and automation.
class SelectableTile : public Tappable {
  Q_OBJECT
  Q_PROPERTY(bool selected READ isSelected)
  Q_PROPERTY(bool reviewMarked READ isReviewMarked)

 public:
  enum class Look { plain, selected, review };

  static constexpr int kColourChangeMs = 200;

  explicit SelectableTile(QWidget* parent = nullptr, int cornerRadius = 14);
  Q_DISABLE_COPY_MOVE(SelectableTile)

  void setLook(Look look);
  Look look() const { return look_; }
  bool isSelected() const { return look_ == Look::selected; }
  bool isReviewMarked() const { return look_ == Look::review; }

  // The colours painted now (mid-change while the look moves).
  QColor borderColour() const;
  QColor fillColour() const;
  // The colours of a look once it has settled.
  static QColor borderOf(Look look);
  static QColor fillOf(Look look);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_ = Look::plain;
  Look from_ = Look::plain;
  qreal progress_ = 1.0;  // from `from_` (0) to `look_` (1)
  QVariantAnimation* change_ = nullptr;
};

}  // namespace brisvale
