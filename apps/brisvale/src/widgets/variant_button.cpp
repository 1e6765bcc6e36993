#include "widgets/variant_button.h"

#include <QKeyEvent>
#include <QLoggingCategory>

#include <exception>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

Q_LOGGING_CATEGORY(lcVariantButton, "brisvale.widgets.variantButton", QtWarningMsg)

namespace brisvale {

namespace {

// The label's colour of a variant, which the icon takes.
QColor labelColour(const QString& variant) {
  if (variant.startsWith(QLatin1String("filled"))) return QColor(Qt::white);
  if (variant == QLatin1String("destructive")) return AppThemeTokens::error();
  if (variant == QLatin1String("text")) return AppThemeTokens::accent();
  return AppThemeTokens::text();
}

}  // namespace

VariantButton::VariantButton(const QString& label, const char* variant, TapAction action, std::optional<char16_t> icon,
                             QWidget* parent)
    : QPushButton(label, parent), glyph_(icon) {
  setStyleVariant(*this, variant);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (glyph_) {
    setIcon(AppIcons::icon(*glyph_, labelColour(QString::fromLatin1(variant))));
    setIconSize(QSize(kIconSize + kIconGap, kIconSize));
  }
  connect(this, &QPushButton::clicked, this, [this] {
    const TapAction run = action_;
    if (!run) return;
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

void VariantButton::setLabel(const QString& label) { setText(label); }

void VariantButton::setAction(TapAction action) {
  action_ = std::move(action);
  setEnabled(static_cast<bool>(action_));
}

void VariantButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace brisvale
