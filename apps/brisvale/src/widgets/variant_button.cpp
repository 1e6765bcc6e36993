/*
 * Ties a push button's style, icon tint and click callback together. Changing the variant restyles
 * the button and redraws the icon in the matching colour, while changing the glyph redraws it in
 * the colour already stored. Mouse, Space and Enter presses all end in the clicked signal, whose
 * one handler runs the current action.
 */
#include "widgets/variant_button.h"

#include <QKeyEvent>
#include <QLoggingCategory>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

Q_LOGGING_CATEGORY(lcVariantButton, "brisvale.widgets.variant_button", QtWarningMsg)

namespace brisvale {

namespace {

// The text colour of a variant, which the icon takes too.
QColor variantForeground(const QString& variant, const std::optional<QColor>& foreground) {
  // An explicit colour wins over the variant; after that the filled test is by prefix, the others
  // by whole name.
  if (foreground) return *foreground;
  if (variant.startsWith(QLatin1String("filled"))) return QColor(Qt::white);
  if (variant == QLatin1String("destructive")) return AppThemeTokens::error();
  if (variant == QLatin1String("text")) return AppThemeTokens::accent();
  return AppThemeTokens::text();
}

}  // namespace

VariantButton::VariantButton(const QString& label, const char* variant, TapAction action, std::optional<char16_t> icon,
                             QWidget* parent)
    : QPushButton(label, parent), AccessibleSemantics(*this, QAccessible::PushButton), glyph_(icon) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setVariant(variant);
  connect(this, &QPushButton::clicked, this, [this] {
    const TapAction run = action_;  // the action may replace itself
    if (!run) return;
    // Qt does not support exceptions thrown through its event loop, so they stop here and are
    // logged.
    try {
      run();
    } catch (const std::exception& error) {
      qCWarning(lcVariantButton) << "a button action failed:" << error.what();
    } catch (...) {
      qCWarning(lcVariantButton) << "a button action failed";
    }
  });
  setAction(std::move(action));
}

void VariantButton::setLabel(const QString& label) {
  if (label == text()) return;
  setText(label);
  accessibleTextChanged();
}

void VariantButton::setVariant(const char* variant, std::optional<QColor> foreground) {
  setStyleVariant(*this, variant, foreground);
  iconColour_ = variantForeground(QString::fromLatin1(variant), foreground);
  applyIcon();
}

void VariantButton::setIconGlyph(std::optional<char16_t> icon) {
  glyph_ = icon;
  applyIcon();
}

void VariantButton::applyIcon() {
  if (!glyph_) {
    setIcon(QIcon());
    return;
  }
  setIcon(AppIcons::icon(*glyph_, iconColour_));
  // The gap is part of the icon's width: 20 + 8 = 28 wide, 20 high.
  setIconSize(QSize(kIconSize + kIconGap, kIconSize));
}

void VariantButton::setAction(TapAction action) {
  action_ = std::move(action);
  // Replaces any earlier setEnabled: an empty action disables the button, a later one enables it
  // again.
  setEnabled(static_cast<bool>(action_));
}

void VariantButton::keyPressEvent(QKeyEvent* event) {
  // Enter and Return press the button as Space does (outside a dialog Qt's buttons take only
  // Space).
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter still goes
    // to the base class.
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace brisvale
