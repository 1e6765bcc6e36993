/*
 * Keeps the glyph's colour in step with the enabled state. The constructor sets it first and
 * changeEvent repeats it on each change, both from the stored full colour, so enabling the button
 * restores it undimmed.
 */
#include "widgets/icon_button.h"

#include <QEvent>
#include <QHBoxLayout>

#include "widgets/app_icons.h"

namespace brisvale {

IconButton::IconButton(char16_t glyph, const QString& toolTip, QWidget* parent, int glyphSize, QColor colour)
    : Tappable(parent, WithoutAction::disabled), icon_(new IconLabel(glyph, glyphSize, colour, this)), colour_(colour) {
  constexpr int kSize = 40;
  setFixedSize(kSize, kSize);
  setCornerRadius(kSize / 2);
  setToolTip(toolTip);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(icon_, 0, Qt::AlignCenter);
  // Needed here as well, because a change made while the base class is constructed cannot reach
  // this class's changeEvent.
  icon_->setColour(isEnabled() ? colour_ : AppThemeTokens::withOpacity(colour_, 38));
}

void IconButton::changeEvent(QEvent* event) {
  Tappable::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    icon_->setColour(isEnabled() ? colour_ : AppThemeTokens::withOpacity(colour_, 38));
  }
}

bool IconButton::event(QEvent* event) {
  // The tooltip is what readers get.
  if (event->type() == QEvent::ToolTipChange) accessibleTextChanged();
  return Tappable::event(event);
}

}  // namespace brisvale
