#pragma once

#include <QColor>
#include <QPointer>
#include <QString>

#include "models/connection_display_state.h"
#include "models/vpn_connection_phase.h"
#include "widgets/tappable.h"

class QVariantAnimation;

namespace brisvale {

// How the power button shows a connection state: its colour and icon, whether the ring spins,
// its automation key and the scale it settles at.
struct PowerButtonLook {
  QColor colour;
  char16_t icon = 0;
  bool spinning = false;
  QString key;
  qreal scaleTarget = 0.96;

  bool operator==(const PowerButtonLook&) const = default;
};

// Amber shield when degraded, green shield when connected, cyan search globe while verifying,
// red power symbol (tunnel still up) or refresh arrow when failed, else violet power symbol; the
// ring spins from configuring to verifying and while disconnecting (never when failed with the
// tunnel up). Key "disconnect-button" when connected or degraded, "force-disconnect-button"
// when failed with the tunnel up, else "connect-button". Scale 1.0 while spinning, else 0.96.
PowerButtonLook powerButtonLookFor(VpnConnectionPhase phase, ConnectionDisplayState display, bool tunnelStillActive);

// The large round button of the home screen: a glowing disc in the state colour, a progress
// ring (spinning while busy, full otherwise) and an inner disc with the icon and the label. The
// whole button scales softly (900 ms, ease in and out) towards its target: from 0.92 when first
// shown, from wherever it is when the target changes. Only the 168 px disc takes taps; without
// an action it looks the same, does nothing and is a disabled button for accessibility. Its
// automation key follows the state.
//
// The disc's shadow (blur 46, spread 6) reaches kShadowReach from the centre, beyond the
// widget's own square: a sibling behind every other child of the parent paints it, so the
// button takes no more room in its layout than the disc and a small halo.
class ConnectionPowerButton final : public Tappable {
  Q_OBJECT

 public:
  static constexpr int kOuterDiameter = 168;
  static constexpr int kRingDiameter = 148;
  static constexpr int kRingWidth = 5;
  static constexpr int kInnerDiameter = 112;
  static constexpr int kHalo = 24;  // the square's margin around the disc
  static constexpr int kSide = kOuterDiameter + 2 * kHalo;
  static constexpr int kShadowSpread = 6;
  static constexpr int kShadowBlur = 46;
  static constexpr int kShadowReach = kOuterDiameter / 2 + kShadowSpread + kShadowBlur;
  static constexpr int kScaleMillis = 900;
  static constexpr qreal kFirstScale = 0.92;

  explicit ConnectionPowerButton(QWidget* parent = nullptr);
  ~ConnectionPowerButton() override;
  Q_DISABLE_COPY_MOVE(ConnectionPowerButton)

  void setState(VpnConnectionPhase phase, ConnectionDisplayState display, const QString& label, bool tunnelStillActive);
  const PowerButtonLook& look() const { return look_; }
  const QString& label() const { return label_; }
  QString accessibleText() const override { return label_; }
  qreal scale() const { return scale_; }
  bool isSpinnerRunning() const;

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void animateScaleTo(qreal target);
  void applySpinner();
  void placeShadow();
  void repaintAll();

  PowerButtonLook look_;
  QString label_;
  qreal scale_ = kFirstScale;
  qreal spinPhase_ = 0;
  bool shownOnce_ = false;
  QVariantAnimation* scaleAnimation_ = nullptr;
  QVariantAnimation* spinner_;
  QPointer<QWidget> shadow_;  // a sibling, created once the button has a parent
};

}  // namespace brisvale
