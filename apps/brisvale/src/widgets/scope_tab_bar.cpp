/*
 * Builds a row of tappable tabs and paints the hairline and the accent underline itself. The
 * current index changes at once, while the underline has its own fractional position that may lag
 * behind it during a slide. A tap goes through choose, which animates and emits the signal;
 * setCurrentIndex jumps without either. Both call restyle, which brings label colours and the
 * accessible checked state in line with the index. Widths are equal shares until useLabelWidths
 * switches the bar over, and the underline's geometry follows whichever mode is on.
 */
#include "widgets/scope_tab_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "widgets/app_motion.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/fit_text_label.h"
#include "widgets/tappable.h"

namespace brisvale {

namespace {

constexpr int kIndicatorHeight = 3;
constexpr int kTabHeight = 44;
constexpr int kTabPadding = 12;  // each side of a label

}  // namespace

ScopeTabBar::ScopeTabBar(const QList<Tab>& tabs, int initialIndex, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  // The bottom margin keeps the tabs clear of the underline.
  row->setContentsMargins(0, 0, 0, kIndicatorHeight);
  row->setSpacing(0);
  for (int i = 0; i < tabs.size(); ++i) {
    auto* tab = new Tappable(this);
    tab->setAccessibleRole(QAccessible::PageTab);
    tab->setCornerRadius(10);
    setAutomationKey(*tab, tabs[i].key);
    tab->setMinimumHeight(kTabHeight);
    tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // equal shares; labels scale to fit
    auto* label = new FitTextLabel(tabs[i].label, tab);
    label->setTextStyle(AppTextStyle::labelLarge);
    auto* inner = new QHBoxLayout(tab);
    inner->setContentsMargins(kTabPadding, 0, kTabPadding, 0);
    inner->addWidget(label);
    tab->setAction([this, i] { choose(i); });
    row->addWidget(tab, 1);
    tabs_.append(tab);
    labels_.append(label);
  }
  // An index out of range leaves the first tab current.
  if (initialIndex >= 0 && initialIndex < count()) current_ = initialIndex;
  indicator_ = current_;
  // The 0.0 end points are placeholders; choose sets the real ones before each start.
  slide_ = AppMotion::tween(this, 0.0, 0.0, std::chrono::milliseconds(200), QEasingCurve::OutCubic,
                            [this](const QVariant& value) {
                              indicator_ = value.toReal();
                              update();
                            });
  restyle();
}

void ScopeTabBar::setCurrentIndex(int index) {
  if (index < 0 || index >= count() || index == current_) return;
  current_ = index;
  // A slide still running would overwrite the position set on the next line.
  slide_->stop();
  indicator_ = current_;
  restyle();
}

void ScopeTabBar::setLabels(const QStringList& labels) {
  for (int i = 0; i < labels.size() && i < labels_.size(); ++i) {
    labels_[i]->setText(labels[i]);
  }
  if (labelWidths_) applyLabelWidths();
}

// One way only: there is no return to equal shares. The early return also keeps a second call from
// adding another stretch.
void ScopeTabBar::useLabelWidths() {
  if (labelWidths_) return;
  labelWidths_ = true;
  auto* row = static_cast<QHBoxLayout*>(layout());
  for (Tappable* tab : tabs_) {
    tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->setStretchFactor(tab, 0);
  }
  // Takes the spare width, so the tabs stay together at the leading edge.
  row->addStretch(1);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  applyLabelWidths();
}

void ScopeTabBar::applyLabelWidths() {
  const QFontMetrics metrics(appTextFont(AppTextStyle::labelLarge));
  for (int i = 0; i < tabs_.size(); ++i) {
    // A label 60 pixels wide gives a tab of 60 + 24 + 4 = 88.
    tabs_[i]->setFixedWidth(metrics.horizontalAdvance(labels_[i]->text()) + 2 * kTabPadding + 4);
  }
  updateGeometry();
  update();
}

QString ScopeTabBar::label(int index) const {
  return index >= 0 && index < labels_.size() ? labels_[index]->text() : QString();
}

Tappable* ScopeTabBar::tab(int index) const { return index >= 0 && index < tabs_.size() ? tabs_[index] : nullptr; }

QSize ScopeTabBar::sizeHint() const {
  if (labelWidths_) {
    int width = 0;
    // A fixed width is also the minimum width, so this sums the widths set by applyLabelWidths;
    // three tabs of 88 give 264.
    for (const Tappable* tab : tabs_) width += tab->minimumWidth();
    return QSize(width, kTabHeight + kIndicatorHeight);
  }
  return QSize(120 * std::max(1, count()), kTabHeight + kIndicatorHeight);
}

// With label widths the bar must not shrink below its tabs, or the scroll area around it would
// have nothing to scroll.
QSize ScopeTabBar::minimumSizeHint() const { return labelWidths_ ? sizeHint() : QWidget::minimumSizeHint(); }

void ScopeTabBar::choose(int index) {
  if (index == current_) return;
  // Starts where the underline is now, which may be between two tabs if the last slide has not
  // ended.
  const qreal from = indicator_;
  current_ = index;
  restyle();
  slide_->stop();
  slide_->setStartValue(from);
  slide_->setEndValue(static_cast<qreal>(index));
  AppMotion::start(slide_);
  // Emitted last, so a listener already sees the new index and styling.
  emit currentIndexChanged(index);
}

void ScopeTabBar::restyle() {
  for (int i = 0; i < labels_.size(); ++i) {
    labels_[i]->setColour(i == current_ ? AppThemeTokens::text() : AppThemeTokens::mutedText());
    tabs_[i]->setAccessibleChecked(i == current_);
  }
  update();
}

QRectF ScopeTabBar::indicatorRect(qreal position) const {
  if (count() == 0) return {};
  // Blends the geometry of both neighbours. With tabs of width 88 at 0 and 120 at 88, position 0.5
  // gives left 44 + 12 = 56 and width 104 - 24 = 80. On the last tab both neighbours are the same
  // one.
  if (labelWidths_) {
    // Between the two tabs the underline is sliding across.
    const int low = std::clamp(static_cast<int>(std::floor(position)), 0, count() - 1);
    const int high = std::min(low + 1, count() - 1);
    const qreal t = position - low;
    const QRect a = tabs_[low]->geometry();
    const QRect b = tabs_[high]->geometry();
    const qreal left = a.left() + (b.left() - a.left()) * t + kTabPadding;
    const qreal width = a.width() + (b.width() - a.width()) * t - 2 * kTabPadding;
    return QRectF(left, height() - kIndicatorHeight, std::max<qreal>(width, 8), kIndicatorHeight);
  }
  // With three tabs in 300 pixels each share is 100 and the inset 18, so position 1 gives an
  // underline from 118, 64 wide.
  const qreal width = static_cast<qreal>(this->width()) / count();
  const qreal inset = width * 0.18;
  return QRectF(position * width + inset, height() - kIndicatorHeight, width - 2 * inset, kIndicatorHeight);
}

void ScopeTabBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void ScopeTabBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Painted first, so the underline covers the hairline where they meet.
  painter.fillRect(QRectF(0, height() - 1, width(), 1), AppThemeTokens::divider());
  const QRectF bar = indicatorRect(indicator_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppThemeTokens::accent());
  painter.drawRoundedRect(bar, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
}

}  // namespace brisvale
