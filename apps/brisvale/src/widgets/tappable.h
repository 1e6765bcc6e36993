#pragma once

#include <QAbstractButton>
#include <QPainterPath>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "widgets/accessible_semantics.h"

namespace brisvale {

// What a tap runs. Nothing it throws escapes (it is logged).
using TapAction = std::function<void()>;
// A tap action that starts `work` through the spawn boundary (platform::spawn: kept alive,
// its failure logged under `what`). The work checks after each wait that its screen is still
// shown.
TapAction asyncTapAction(std::function<QCoro::Task<void>()> work, QString what);

// The desktop finish of everything tappable (cards, rows, tiles, painted buttons): with an
// action it shows a pointing hand, a tint while hovered and pressed, takes the keyboard focus
// by Tab (not by a click) and then shows a focus ring in the main accent, and runs the action
// once per click, Enter, Return or Space. The ring shows when the focus came from the keyboard
// or from code (a dialog's first button), not when the window got it back or a click gave it.
// Without an action it is either inert (looks the same,
// ignores the mouse and the keyboard: clicks reach what lies below) or disabled.
//
// For readers its kind, fixed when it is made: a control (a button, unavailable while inert)
// whose texts are those of the labels inside it (one that paints its own text gives it by
// accessibleText), or a group of what it holds, which never takes an action (a card no one
// taps: setAction with an action is a programming error).
//
// Subclasses paint themselves and call paintInteraction with their shape last.
class Tappable : public QAbstractButton, public AccessibleSemantics {
  Q_OBJECT

 public:
  enum class WithoutAction { inert, disabled };
  enum class Kind { control, group };

  explicit Tappable(QWidget* parent = nullptr, WithoutAction withoutAction = WithoutAction::inert,
                    Kind kind = Kind::control);
  Q_DISABLE_COPY_MOVE(Tappable)

  // None: inert or disabled, as constructed. A group takes none.
  void setAction(TapAction action);
  Kind kind() const { return kind_; }
  bool hasAction() const { return static_cast<bool>(action_); }
  bool isHovered() const { return hovered_; }
  // The rounded rectangle the default look paints the tint and ring on: the widget's rect,
  // inset by `inset` (rows inside a card keep their tint off the card's rounded corners).
  void setCornerRadius(int radius);
  int cornerRadius() const { return cornerRadius_; }
  void setHighlightInset(QMargins inset);

  QString accessibleText() const override;
  bool isAccessibleInert() const override {
    return kind_ == Kind::control && !hasAction() && withoutAction_ == WithoutAction::inert;
  }

 protected:
  // The hover or pressed tint and, with the keyboard focus, the ring, on `shape`.
  void paintInteraction(QPainter& painter, const QPainterPath& shape) const;
  // The widget's rectangle with the corner radius, half a pixel inside.
  QPainterPath roundedShape() const;

  void paintEvent(QPaintEvent* event) override;
  // No point hits without an action; subclasses narrow it further (and call this).
  bool hitButton(const QPoint& position) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  // Whether the focus ring shows now.
  bool showsFocusRing() const { return hasFocus() && focusRing_; }

 private:
  void runAction();

  TapAction action_;
  WithoutAction withoutAction_;
  Kind kind_;
  int cornerRadius_ = 0;
  QMargins highlightInset_;
  bool hovered_ = false;
  bool focusRing_ = false;
};

}  // namespace brisvale
