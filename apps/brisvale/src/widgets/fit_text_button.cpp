/*
 * Lets the style draw an empty push button and paints the label over it, scaled down when it is
 * too wide. fittedScale compares the label's natural width with labelRect, and paintEvent uses the
 * same font, rectangle and scale. Activations meet in one clicked handler, which runs action_ and
 * catches what it throws. setAction also decides whether the button is enabled.
 */
#include "widgets/fit_text_button.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

#include "widgets/app_theme_tokens.h"

Q_LOGGING_CATEGORY(lcFitTextButton, "brisvale.widgets.fit_text_button", QtWarningMsg)

namespace brisvale {

namespace {

constexpr int kAcross = 8;  // label padding at each side

// Sizing, scaling and painting all take their font from here, so the width measured is the width
// drawn. Only size and weight are replaced; the family stays that of the widget.
QFont labelFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

FitTextButton::FitTextButton(const QString& label, const char* variant, TapAction action, QWidget* parent)
    : QPushButton(parent),
      AccessibleSemantics(*this, QAccessible::PushButton),
      label_(label),
      variant_(QString::fromLatin1(variant)) {
  setStyleVariant(*this, variant);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this, [this] {
    // Runs a copy, so the action may itself replace action_ through setAction while it is running.
    const TapAction run = action_;
    if (!run) return;
    // Qt does not support exceptions that leave a slot, so they are logged and end here.
    try {
      run();
    } catch (const std::exception& error) {
      qCWarning(lcFitTextButton) << "a button action failed:" << error.what();
    } catch (...) {
      qCWarning(lcFitTextButton) << "a button action failed";
    }
  });
  setAction(std::move(action));
}

void FitTextButton::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  updateGeometry();
  update();
  accessibleTextChanged();
}

void FitTextButton::setAction(TapAction action) {
  action_ = std::move(action);
  setEnabled(static_cast<bool>(action_));
}

QRect FitTextButton::labelRect() const { return rect().adjusted(kAcross + 2, 0, -kAcross - 2, 0); }

qreal FitTextButton::fittedScale() const {
  const qreal natural = QFontMetricsF(labelFont(font())).horizontalAdvance(label_);
  const int available = labelRect().width();
  // An empty label has no width and returns here, before the division. A label of 120 in a button
  // 100 wide has 80 available and gets 80 / 120, about 0.67.
  if (natural <= 0 || natural <= available) return 1.0;
  return std::max(0, available) / natural;
}

QSize FitTextButton::sizeHint() const {
  const QSize base = QPushButton::sizeHint();
  const int natural = static_cast<int>(std::ceil(QFontMetricsF(labelFont(font())).horizontalAdvance(label_)));
  return QSize(natural + 2 * (kAcross + 2), base.height());
}

QSize FitTextButton::minimumSizeHint() const {
  // Leaves the label's width out, so a layout may squeeze the button below its hint and the label
  // shrinks instead.
  return QSize(2 * (kAcross + 2), QPushButton::minimumSizeHint().height());
}

void FitTextButton::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Without this the style would draw the label too, at full size beneath the scaled one.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);

  const QFont font = labelFont(this->font());
  const QFontMetricsF metrics(font);
  const qreal scale = fittedScale();
  const QRectF area = labelRect();
  const qreal width = metrics.horizontalAdvance(label_) * scale;
  const qreal height = metrics.height() * scale;
  const bool filled = variant_.startsWith(QLatin1String("filled"));
  QColor colour = filled ? QColor(Qt::white) : AppThemeTokens::text();
  if (!isEnabled()) colour = QColor::fromRgba(0x61F7FAFF);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(colour);
  // The offset is in widget pixels, so it comes before the scaling. The baseline passed to
  // drawText is then in unscaled font units.
  painter.translate(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
  painter.scale(scale, scale);
  painter.drawText(QPointF(0, metrics.ascent()), label_);
}

void FitTextButton::keyPressEvent(QKeyEvent* event) {
  // QPushButton by itself clicks on Enter only as a default or auto-default button, so Enter is
  // handled here; Space is left to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace brisvale
