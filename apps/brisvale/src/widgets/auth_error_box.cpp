/*
 * Shows an error message beside an icon and a retry button, on a tinted rounded frame it paints
 * itself. A click runs the action stored at that moment, so setRetry() takes effect without a new
 * connection. What the action throws ends in the log, because an exception must not travel through
 * Qt's signal delivery.
 */
#include "widgets/auth_error_box.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <exception>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/plain_label.h"

// Warnings are logged by default; debug and info messages of this category are off.
Q_LOGGING_CATEGORY(lcAuthErrorBox, "brisvale.widgets.auth_error_box", QtWarningMsg)

namespace brisvale {

namespace {

constexpr int kPadding = 12;
// Opacities of the error colour, for the fill and for the border.
constexpr int kFillPercent = 14;
constexpr int kBorderPercent = 35;

}  // namespace

AuthErrorBox::AuthErrorBox(const QString& message, TapAction retry, QWidget* parent)
    : QWidget(parent), action_(std::move(retry)) {
  setAutomationKey(*this, u"auth-error-box");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  row->setSpacing(10);
  auto* icon = new IconLabel(AppIcons::errorOutline, 20, AppThemeTokens::error(), this);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  message_ = new PlainLabel(message, AppTextStyle::bodyMedium, this);
  // The message has the only stretch in the row, so it takes the width left by icon and button and
  // wraps within it.
  message_->setWordWrap(true);
  message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(message_, 1, Qt::AlignVCenter);
  retry_ = new QPushButton(QStringLiteral("重试"), this);
  setAutomationKey(*retry_, u"auth-error-retry");
  setStyleVariant(*retry_, "text");
  connect(retry_, &QPushButton::clicked, this, [this] {
    // With no action set, a click does nothing, though the button stays visible.
    if (!action_) {
      return;
    }
    try {
      // A copy: the action may replace itself (or hide this box) while it runs.
      const TapAction action = action_;
      action();
    } catch (const std::exception& error) {
      qCWarning(lcAuthErrorBox) << "retry failed:" << error.what();
    } catch (...) {
      qCWarning(lcAuthErrorBox) << "retry failed";
    }
  });
  row->addWidget(retry_, 0, Qt::AlignVCenter);
}

void AuthErrorBox::setMessage(const QString& message) { message_->setText(message); }

QString AuthErrorBox::message() const { return message_->text(); }

void AuthErrorBox::setRetry(TapAction retry) { action_ = std::move(retry); }

void AuthErrorBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 1 px line is centred on its path, so the half-pixel inset keeps it inside the widget: at 200
  // px wide the path runs from 0.5 to 199.5 and the line covers 0 to 200.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, AppThemeTokens::kCardRadius, AppThemeTokens::kCardRadius);
  // Filled first, so that the border lies on top of the tint.
  painter.fillPath(shape, AppThemeTokens::withOpacity(AppThemeTokens::error(), kFillPercent));
  painter.setPen(QPen(AppThemeTokens::withOpacity(AppThemeTokens::error(), kBorderPercent), 1));
  painter.drawPath(shape);
}

}  // namespace brisvale
