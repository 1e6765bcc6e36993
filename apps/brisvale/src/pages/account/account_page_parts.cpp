/*
 * Builds the widgets and the dialog that the account screens have in common. The frame function
 * hands back an empty scrolling body for the caller to fill. SpinnerButton keeps the wanted label,
 * action and busy flag itself and derives the inner button from them in one place, while
 * RetryBlock only wraps its message and button.
 */
#include "pages/account/account_page_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

// Installs a layout on the page, so the page must not have one yet; through it the scaffold
// becomes the page's child.
ScrollBody* setupAccountPageFrame(QWidget& page, AppBar* appBar) {
  auto* body = new ScrollBody(nullptr, 14);
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar, body, QMargins(20, 20, 20, 20)));
  return body;
}

RetryBlock::RetryBlock(const QString& retryKey, TapAction retry, QWidget* parent) : QWidget(parent) {
  message_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, this);
  message_->setLineHeight(1.4);
  button_ = new VariantButton(QStringLiteral("重试"), "outlined", std::move(retry), AppIcons::refresh, this);
  setAutomationKey(*button_, retryKey);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(message_);
  column->addWidget(button_, 0, Qt::AlignLeft);
}

void RetryBlock::setMessage(const QString& message) { message_->setText(message); }

QString RetryBlock::message() const { return message_->text(); }

SpinnerButton::SpinnerButton(const QString& label, const char* variant, QWidget* parent)
    : QWidget(parent), button_(new VariantButton(label, variant, {}, std::nullopt, this)), label_(label) {
  spinner_ = new ProgressIndicator(nullptr, 18);
  auto* inside = new QHBoxLayout(button_);  // centred in place of the label
  inside->setContentsMargins(0, 0, 0, 0);
  inside->addWidget(spinner_, 0, Qt::AlignCenter);
  spinner_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
}

void SpinnerButton::setAction(TapAction action) {
  action_ = std::move(action);
  apply();
}

void SpinnerButton::setLabel(const QString& label) {
  label_ = label;
  apply();
}

void SpinnerButton::setBusy(bool busy) {
  busy_ = busy;
  apply();
}

// Each setter stores its value and comes here, so the setters may be called in any order, also
// while busy.
void SpinnerButton::apply() {
  button_->setLabel(busy_ ? QString() : label_);
  // The empty action disables the button while busy, which stops a second tap. action_ is
  // untouched, so setBusy(false) brings back the latest action.
  button_->setAction(busy_ ? TapAction() : action_);
  setShown(*spinner_, busy_);
  // The blank label would let the button shrink around the spinner. A smaller minimum is raised to
  // 64 and a larger one such as 90 stays; it is not lowered again afterwards.
  if (busy_) button_->setMinimumWidth(std::max(button_->minimumWidth(), 64));
}

QCoro::Task<std::optional<bool>> askAccountQuestion(const QWidget* context, QString title, QString message,
                                                    QString cancelLabel, QString confirmLabel,
                                                    const char* confirmVariant, std::optional<QColor> confirmColour) {
  auto* box = new AppDialogBox(
      title, message,
      {AppDialogAction{cancelLabel, false, "text", std::nullopt, QStringLiteral("dialog.cancel")},
       AppDialogAction{confirmLabel, true, confirmVariant, confirmColour, QStringLiteral("dialog.confirm")}});
  // The coroutine is suspended here until the dialog closes; the dialog yields the value of the
  // chosen action, or an invalid QVariant when it is dismissed.
  const QVariant result = co_await showAppDialog(context, box, DialogBarrier::dismissible);
  // This check must come before toBool(), which turns an invalid QVariant into false and would
  // make a dismissal look like a cancel.
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toBool();
}

}  // namespace brisvale
