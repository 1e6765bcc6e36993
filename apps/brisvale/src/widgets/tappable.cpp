/*
 * Turns a Qt button into a bare tappable surface that holds at most one action. Mouse, Space and
 * Enter all end in the `clicked` signal, which leads to `runAction`, the one place where the
 * action is called. `setAction` keeps the enabled state, focus policy and cursor in step with
 * whether an action exists. Hover and focus events only record flags, which `paintInteraction`
 * later turns into a tint and a ring.
 */
#include "widgets/tappable.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>

#include <exception>

#include "platform/async/spawn.h"
#include "platform/core/soft_assert.h"
#include "widgets/app_theme_tokens.h"

Q_LOGGING_CATEGORY(lcTappable, "brisvale.widgets.tappable", QtWarningMsg)

namespace brisvale {

TapAction asyncTapAction(std::function<QCoro::Task<void>()> work, QString what) {
  return [work = std::move(work), what = std::move(what)] {
    // The task is created at each tap, not when the action is made, so every tap starts new work.
    // An empty function does nothing.
    if (work) {
      platform::spawn(work(), what);
    }
  };
}

Tappable::Tappable(QWidget* parent, WithoutAction withoutAction, Kind kind)
    : QAbstractButton(parent),
      AccessibleSemantics(*this, kind == Kind::group ? QAccessible::Grouping : QAccessible::PushButton),
      withoutAction_(withoutAction),
      kind_(kind) {
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &Tappable::runAction);
  // Run once with no action, so a new widget starts out properly inert or disabled.
  setAction({});
}

void Tappable::setAction(TapAction action) {
  // Readers keep the role they got: a group made tappable would stay a group for them.
  BRISVALE_ASSERT(kind_ == Kind::control || !action, return );
  action_ = std::move(action);
  const bool active = static_cast<bool>(action_);
  // Inert: hitButton refuses every point, so presses go on to the parent; the children (a
  // card's buttons) still get theirs.
  if (withoutAction_ == WithoutAction::disabled) {
    setEnabled(active);
  }
  // TabFocus leaves out focus by click; without an action the Tab order skips the widget.
  setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
  if (active) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
    // Dropped here, so no hover tint is left behind when the action goes away under the pointer.
    hovered_ = false;
  }
  update();
}

QString Tappable::accessibleText() const { return textsReadBy(*this); }

bool Tappable::hitButton(const QPoint& position) const { return hasAction() && QAbstractButton::hitButton(position); }

void Tappable::setCornerRadius(int radius) {
  cornerRadius_ = radius;
  update();
}

void Tappable::setHighlightInset(QMargins inset) {
  highlightInset_ = inset;
  update();
}

QPainterPath Tappable::roundedShape() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect().marginsRemoved(highlightInset_)).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_,
                      cornerRadius_);
  return path;
}

void Tappable::paintInteraction(QPainter& painter, const QPainterPath& shape) const {
  if (!hasAction() || !isEnabled()) {
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) {
    painter.fillPath(shape, QColor::fromRgba(AppThemeTokens::kPressedTint));
  } else if (hovered_) {
    painter.fillPath(shape, QColor::fromRgba(AppThemeTokens::kHoverTint));
  }
  if (showsFocusRing()) {
    const qreal inset = AppThemeTokens::kFocusRingWidth / 2.0;
    QPainterPath ring = shape;
    const QRectF box = shape.boundingRect();
    // The scale divides by the box's width and height, so an empty shape skips it.
    if (!box.isEmpty()) {
      // The ring inside the shape, so a parent's clip never cuts it.
      QTransform shrink;
      shrink.translate(box.center().x(), box.center().y());
      // A pen paints half its width to each side of the path, so the path is shrunk by that half
      // all round. For a pen of 2, a box 100 wide scales by 98 / 100. The translations around it
      // keep the centre in place.
      shrink.scale((box.width() - 2 * inset) / box.width(), (box.height() - 2 * inset) / box.height());
      shrink.translate(-box.center().x(), -box.center().y());
      ring = shrink.map(shape);
    }
    painter.setPen(QPen(AppThemeTokens::accent(), AppThemeTokens::kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
  }
  painter.restore();
}

void Tappable::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paintInteraction(painter, roundedShape());
}

void Tappable::keyPressEvent(QKeyEvent* event) {
  // Space is left to the base class. Return and Enter are accepted here, so they do not go on to a
  // parent such as a dialog, and `click` sends them down the same way as a mouse click.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && hasAction() && isEnabled()) {
    event->accept();
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void Tappable::focusInEvent(QFocusEvent* event) {
  switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      // The window got its focus back: the ring stays as it was.
      break;
    case Qt::MouseFocusReason:
      focusRing_ = false;
      break;
    default:
      // Tab, Shift+Tab, shortcuts and focus set by code all land here.
      focusRing_ = true;
      break;
  }
  QAbstractButton::focusInEvent(event);
}

bool Tappable::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
      // Without an action the pointer leaves no mark, so an inert widget looks the same under it.
      hovered_ = hasAction();
      update();
      break;
    case QEvent::HoverLeave:
      hovered_ = false;
      update();
      break;
    default:
      break;
  }
  // The base class gets every event, as the cases above only note the hover state.
  return QAbstractButton::event(event);
}

void Tappable::runAction() {
  if (!action_) {
    return;
  }
  // A copy: the action may replace itself (or delete this widget later).
  const TapAction action = action_;
  // The call comes from a signal, and an exception must not travel through Qt's event loop, so it
  // ends here as a warning.
  try {
    action();
  } catch (const std::exception& error) {
    qCWarning(lcTappable) << "a tap action failed:" << error.what();
  } catch (...) {
    qCWarning(lcTappable) << "a tap action failed";
  }
}

}  // namespace brisvale
