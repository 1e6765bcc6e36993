#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>

#include <optional>

#include "widgets/app_theme_tokens.h"
#include "widgets/tappable.h"

class QVBoxLayout;

namespace brisvale {

// The frosted card of nearly every screen: a translucent surface (the surface at 72 %) with
// radius 20 and a 1 px border, the theme's hairline unless a border colour is given; as wide as
// it is given; the child inside the inner padding; an optional outer margin around it. A card
// made as a control takes a tap action: the whole card is tappable (Tappable: hand, hover tint,
// Tab focus and ring, Enter); without one it does not react and clicks reach what lies below.
// A card made as a group (the default) never takes one: readers get a group of what it holds.
class GlassCard final : public Tappable {
  Q_OBJECT

 public:
  static constexpr QMargins kDefaultPadding{AppThemeTokens::kCardPadding, AppThemeTokens::kCardPadding,
                                            AppThemeTokens::kCardPadding, AppThemeTokens::kCardPadding};

  // Takes ownership of `child` (may be null: setChild later). A group.
  explicit GlassCard(QWidget* child = nullptr, QMargins padding = kDefaultPadding, QWidget* parent = nullptr);
  GlassCard(Kind kind, QWidget* child, QMargins padding = kDefaultPadding, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(GlassCard)

  // Replaces the child (the old one is deleted).
  void setChild(QWidget* child);
  QWidget* child() const { return child_.data(); }
  void setPadding(QMargins padding);
  QMargins padding() const { return padding_; }
  // None: no margin.
  void setOuterMargin(std::optional<QMargins> margin);
  // None: the theme's hairline.
  void setBorderColour(std::optional<QColor> colour);
  QColor borderColour() const;
  // The painted card inside the outer margin.
  QRect cardRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  void applyMargins();

  QVBoxLayout* layout_;
  QPointer<QWidget> child_;
  QMargins padding_;
  QMargins outer_;
  std::optional<QColor> border_;
};

}  // namespace brisvale
