/*
 * Draws the round connection button with its shadow and chooses colour, icon, motion and
 * automation key from the connection's phase and display state. setState() gets a look from
 * powerButtonLookFor() and starts or stops the animations the look asks for; their callbacks
 * change the spin phase or the scale and request a repaint. The shadow is a separate widget in the
 * button's parent, lying outside the button's own area. It reads scale and colour back from the
 * button, while the button keeps it in step with its position, visibility and parent and deletes
 * it at the end.
 */
#include "pages/home/connection_power_button.h"

#include <QEasingCurve>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>

#include "widgets/app_icons.h"
#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"

namespace brisvale {

namespace {

using Phase = VpnConnectionPhase;
using Display = ConnectionDisplayState;

QColor rgba(QRgb value) { return QColor::fromRgba(value); }

// CSS ease-in-out: cubic Bézier (0.42, 0, 0.58, 1).
QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

QColor white(int percent) { return AppThemeTokens::withOpacity(Qt::white, percent); }

// The disc's shadow: the state colour at 28 % under a disc grown by the spread, blurred by a
// Gaussian (a blur radius r is sigma r·0.57735 + 0.5), fading out to nothing at the reach.
// Once per colour, at logical size.
const QImage& shadowFor(const QColor& colour) {
  // Callers get a reference into this hash, and a later insert may move its contents, so the image
  // is to be used at once and the reference not kept.
  static QHash<QRgb, QImage> shadows;  // GUI thread only; one per state colour
  const auto found = shadows.constFind(colour.rgba());
  if (found != shadows.constEnd()) return *found;
  using Button = ConnectionPowerButton;
  constexpr qreal kSigma = Button::kShadowBlur * 0.57735 + 0.5;
  constexpr qreal kEdge = Button::kOuterDiameter / 2.0 + Button::kShadowSpread;
  constexpr qreal kReach = Button::kShadowReach;
  constexpr qreal kFade = 12;  // the last pixels ease to zero instead of ending at a hard ring
  constexpr int kImageSide = 2 * Button::kShadowReach;
  // The alpha by distance from the centre, in quarter pixels: the profile is computed once per
  // colour, each pixel only looks it up.
  constexpr int kSteps = 4;
  const qreal peak = 0.28 * colour.alphaF();
  // One entry for each quarter pixel from the centre to the reach, both ends included, hence the +
  // 1.
  std::array<QRgb, kSteps * Button::kShadowReach + 1> byDistance{};
  for (std::size_t step = 0; step < byDistance.size(); ++step) {
    const qreal distance = qreal(step) / kSteps;
    // The profile of a straight edge after a Gaussian blur: 0.5 at kEdge, towards 1 inside and
    // towards 0 outside. One sigma outside the edge it is about 0.16. Treating the round rim as
    // straight is an approximation that holds while sigma is small against the radius.
    const qreal coverage = 0.5 * std::erfc((distance - kEdge) / (kSigma * std::sqrt(2.0)));
    // Stays at 1 until 12 pixels before the reach and then falls evenly: 0.5 at 6 pixels before
    // it, 0 at the reach itself.
    const qreal fade = std::clamp((kReach - distance) / kFade, 0.0, 1.0);
    const int alpha = static_cast<int>(std::lround(255 * peak * coverage * fade));
    // Premultiplied here because the image format is, so the pixel loop can store the entry
    // unchanged.
    byDistance[step] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
  }
  QImage image(kImageSide, kImageSide, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < kImageSide; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Measured from the pixel's centre, which lies at a half coordinate. The two middle rows give
    // -0.5 and 0.5, so the shadow comes out symmetric.
    const qreal dy = y + 0.5 - kReach;
    for (int x = 0; x < kImageSide; ++x) {
      const qreal dx = x + 0.5 - kReach;
      // Adding 0.5 rounds to the nearest quarter pixel: distance 10.2 gives 40.8 + 0.5, cut to
      // entry 41, which stands for 10.25.
      const auto step = static_cast<std::size_t>(std::sqrt(dx * dx + dy * dy) * kSteps + 0.5);
      // The corners of the square image lie beyond the reach and have no entry; they become
      // transparent.
      line[x] = step < byDistance.size() ? byDistance[step] : 0;
    }
  }
  return *shadows.insert(colour.rgba(), image);
}

// Paints the button's shadow centred on it, at its scale; takes no input and no focus.
class PowerButtonShadow final : public QWidget {
 public:
  PowerButtonShadow(const ConnectionPowerButton& button, QWidget* parent) : QWidget(parent), button_(button) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(2 * ConnectionPowerButton::kShadowReach, 2 * ConnectionPowerButton::kShadowReach);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    // Moving the centre to the origin, scaling and moving back makes the shadow grow and shrink
    // around its centre, as the button does in its own paintEvent().
    painter.translate(c);
    painter.scale(button_.scale(), button_.scale());
    painter.translate(-c);
    painter.drawImage(QRectF(rect()), shadowFor(button_.look().colour));
  }

 private:
  // Can't dangle through the button's end, because the button's destructor deletes this widget
  // first.
  const ConnectionPowerButton& button_;
};

}  // namespace

// The order of the tests is their priority: a degraded phase wins over any display state, and the
// verified and verifying displays win over a failed phase. Whatever is left, such as idle or
// configuring, gets the violet power look.
PowerButtonLook powerButtonLookFor(VpnConnectionPhase phase, ConnectionDisplayState display, bool tunnelStillActive) {
  PowerButtonLook look;
  if (phase == Phase::connectedDegraded) {
    look.colour = rgba(AppThemeTokens::kAmber);
    look.icon = AppIcons::shield;
  } else if (display == Display::connectedVerified) {
    look.colour = rgba(AppThemeTokens::kGreen);
    look.icon = AppIcons::shield;
  } else if (display == Display::verifying) {
    look.colour = rgba(AppThemeTokens::kCyan);
    look.icon = AppIcons::travelExplore;
  } else if (phase == Phase::failed) {
    look.colour = rgba(AppThemeTokens::kRed);
    look.icon = tunnelStillActive ? AppIcons::powerSettings : AppIcons::refresh;
  } else {
    look.colour = rgba(AppThemeTokens::kViolet);
    look.icon = AppIcons::powerSettings;
  }
  // A failed phase with the tunnel still up doesn't spin, even if the display state is one of the
  // busy ones; it offers the forced disconnect instead.
  const bool failedWithTunnel = phase == Phase::failed && tunnelStillActive;
  look.spinning = !failedWithTunnel && (display == Display::configuring || display == Display::startingTunnel ||
                                        display == Display::verifying || phase == Phase::disconnecting);
  // The key follows the phase and not the colour, so a connected phase that is still verifying
  // already has the disconnect key.
  if (phase == Phase::connected || phase == Phase::connectedDegraded) {
    look.key = QStringLiteral("disconnect-button");
  } else if (failedWithTunnel) {
    look.key = QStringLiteral("force-disconnect-button");
  } else {
    look.key = QStringLiteral("connect-button");
  }
  look.scaleTarget = look.spinning ? 1.0 : 0.96;
  return look;
}

ConnectionPowerButton::ConnectionPowerButton(QWidget* parent) : Tappable(parent, WithoutAction::disabled) {
  setFixedSize(kSide, kSide);
  // The callback updates only the button, since the shadow doesn't depend on the arc's position.
  spinner_ = AppMotion::loop(this, std::chrono::milliseconds(1200), [this](qreal phase) {
    spinPhase_ = phase;
    update();
  });
  // Must come after spinner_ is created: the idle look doesn't spin, so applySpinner() calls
  // stop() on it right away.
  setState(Phase::idle, Display::disconnected, QString(), false);
}

// The shadow is a child of the button's parent, so Qt's child cleanup wouldn't remove it together
// with the button.
ConnectionPowerButton::~ConnectionPowerButton() { delete shadow_.data(); }

void ConnectionPowerButton::setState(VpnConnectionPhase phase, ConnectionDisplayState display, const QString& label,
                                     bool tunnelStillActive) {
  const PowerButtonLook next = powerButtonLookFor(phase, display, tunnelStillActive);
  // The differences are taken before look_ is overwritten. A change of colour or label alone then
  // leaves a running scale animation undisturbed.
  const bool targetChanged = next.scaleTarget != look_.scaleTarget;
  const bool spinChanged = next.spinning != look_.spinning;
  if (next.key != look_.key) setAutomationKey(*this, next.key);
  look_ = next;
  const bool labelChanged = label != label_;
  label_ = label;
  if (labelChanged) accessibleTextChanged();
  if (spinChanged || !look_.spinning) applySpinner();
  // Before the first show the target is only stored in look_; showEvent() starts the animation
  // towards it.
  if (shownOnce_ && targetChanged) animateScaleTo(look_.scaleTarget);
  repaintAll();
}

void ConnectionPowerButton::repaintAll() {
  update();
  if (shadow_ != nullptr) shadow_->update();
}

// The shadow lives in the parent, under every other child, centred on the button.
void ConnectionPowerButton::placeShadow() {
  QWidget* parent = parentWidget();
  // A shadow under a former parent is dropped and made anew below. That relies on shadow_ reading
  // as null once its widget is deleted.
  if (shadow_ != nullptr && shadow_->parentWidget() != parent) delete shadow_.data();
  if (parent == nullptr) return;
  if (shadow_ == nullptr) {
    shadow_ = new PowerButtonShadow(*this, parent);
    shadow_->lower();
  }
  // The button's geometry and the shadow's position are both in the parent's coordinates, so
  // stepping back by the reach, half the shadow's side, puts the two centres on each other.
  const QPoint centre = geometry().topLeft() + QPoint(width() / 2, height() / 2);
  shadow_->move(centre - QPoint(kShadowReach, kShadowReach));
  shadow_->setVisible(isVisible());
}

void ConnectionPowerButton::hideEvent(QHideEvent* event) {
  Tappable::hideEvent(event);
  // Minimising the window also sends a hide event, but the button still counts as visible then,
  // and the shadow is left alone.
  if (shadow_ != nullptr && !isVisible()) shadow_->hide();
}

void ConnectionPowerButton::moveEvent(QMoveEvent* event) {
  Tappable::moveEvent(event);
  placeShadow();
}

void ConnectionPowerButton::resizeEvent(QResizeEvent* event) {
  Tappable::resizeEvent(event);
  placeShadow();
}

bool ConnectionPowerButton::isSpinnerRunning() const { return spinner_->state() == QAbstractAnimation::Running; }

void ConnectionPowerButton::applySpinner() {
  if (look_.spinning) {
    if (spinner_->state() != QAbstractAnimation::Running) AppMotion::start(spinner_);
  } else {
    spinner_->stop();
  }
}

void ConnectionPowerButton::showEvent(QShowEvent* event) {
  Tappable::showEvent(event);
  placeShadow();
  // The opening animation plays once; later shows only put the shadow back in place.
  if (shownOnce_) return;
  shownOnce_ = true;
  scale_ = kFirstScale;
  animateScaleTo(look_.scaleTarget);
}

// Starts from the current scale_, so a new target in the middle of an animation continues without
// a jump. The old animation is stopped first, or two of them would write scale_ in turn.
void ConnectionPowerButton::animateScaleTo(qreal target) {
  if (scaleAnimation_ != nullptr) {
    scaleAnimation_->stop();
    scaleAnimation_->deleteLater();
  }
  scaleAnimation_ = AppMotion::tween(this, scale_, target, std::chrono::milliseconds(kScaleMillis), easeInOut(),
                                     [this](const QVariant& value) {
                                       scale_ = value.toReal();
                                       repaintAll();
                                     });
  AppMotion::start(scaleAnimation_);
}

// Narrows the base class's hit area to the outer disc at its present scale: at 0.96, a click
// beyond 96 % of the full radius misses.
bool ConnectionPowerButton::hitButton(const QPoint& position) const {
  if (!Tappable::hitButton(position)) return false;
  const QPointF centre = QRectF(rect()).center();
  const QPointF offset = QPointF(position) - centre;
  return std::hypot(offset.x(), offset.y()) <= kOuterDiameter / 2.0 * scale_;
}

void ConnectionPowerButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF c = QRectF(rect()).center();
  painter.translate(c);
  painter.scale(scale_, scale_);
  painter.translate(-c);
  const QColor& colour = look_.colour;
  auto circle = [&c](qreal diameter) { return QRectF(c.x() - diameter / 2, c.y() - diameter / 2, diameter, diameter); };
  painter.setPen(Qt::NoPen);

  // The outer disc (the shadow is the sibling's).
  const qreal outerRadius = kOuterDiameter / 2.0;
  QRadialGradient outer(c, outerRadius);
  outer.setColorAt(0.0, AppThemeTokens::withOpacity(colour, 34));
  outer.setColorAt(0.62, AppThemeTokens::withOpacity(colour, 8));
  outer.setColorAt(1.0, AppThemeTokens::withOpacity(colour, 0));
  painter.setBrush(outer);
  painter.drawEllipse(c, outerRadius, outerRadius);

  // The ring: a faint track, the arc full or spinning.
  const QRectF ring = circle(kRingDiameter - kRingWidth);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(white(8), kRingWidth));
  painter.drawEllipse(ring);
  QPen arc(colour, kRingWidth);
  arc.setCapStyle(Qt::RoundCap);
  painter.setPen(arc);
  if (look_.spinning) {
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Phase
    // 0 starts at 90°, the top, and phase 0.25 at 0°, the right, so the arc turns clockwise; the
    // negative span draws its 100° clockwise too.
    const int start = static_cast<int>((90.0 - spinPhase_ * 360.0) * 16);
    painter.drawArc(ring, start, -100 * 16);
  } else {
    painter.drawEllipse(ring);
  }

  // The inner disc with the icon and the label.
  const QRectF inner = circle(kInnerDiameter);
  QLinearGradient face(inner.topLeft(), inner.bottomRight());
  face.setColorAt(0.0, white(18));
  face.setColorAt(1.0, AppThemeTokens::withOpacity(QColor::fromRgba(AppThemeTokens::kSurface), 72));
  painter.setBrush(face);
  painter.setPen(QPen(white(18), 1));
  // The half-pixel inset keeps the one-pixel outline inside the disc.
  painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));

  QFont font = appTextFont(AppTextStyle::titleMedium);
  font.setWeight(QFont::Black);
  const QFontMetricsF metrics(font);
  constexpr qreal kIcon = 42;
  constexpr qreal kGap = 10;
  // Icon, gap and text line are centred as one block: a line height of 20 gives 42 + 10 + 20 = 72,
  // so the icon starts 36 above the centre.
  const qreal column = kIcon + kGap + metrics.height();
  const qreal top = c.y() - column / 2;
  AppIcons::paintGlyph(painter, QRectF(c.x() - kIcon / 2, top, kIcon, kIcon), look_.icon, colour);
  painter.setFont(font);
  painter.setPen(AppThemeTokens::text());
  const QRectF labelBox(inner.left() + 8, top + kIcon + kGap, inner.width() - 16, metrics.height());
  painter.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine,
                   metrics.elidedText(label_, Qt::ElideRight, labelBox.width()));

  // From here on the painter is unscaled, so the scale goes into the diameter by hand. Taking 4
  // off the diameter sets the shape 2 pixels inside the disc's edge.
  painter.resetTransform();
  // Keyboard focus: the ring of the kit around the disc.
  QPainterPath shape;
  shape.addEllipse(circle(kOuterDiameter * scale_ - 4));
  paintInteraction(painter, shape);
}

}  // namespace brisvale
