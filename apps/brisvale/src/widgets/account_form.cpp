/*
 * Binds a screen's registered widgets to the shared submit flow. The flow calls back through three
 * seams: one validates the fields, one takes a guard on the screen as a submission starts, and one
 * paints each new state. Widgets are held by QPointer, so one deleted before the form is skipped.
 */
#include "widgets/account_form.h"

#include <QWidget>

#include "platform/async/spawn.h"
#include "widgets/auth_error_box.h"
#include "widgets/busy_action_slot.h"
#include "widgets/form_text_field.h"
#include "widgets/shown_guard.h"
#include "widgets/visibility.h"

namespace brisvale {

AccountForm::AccountForm(QWidget& screen)
    : QObject(&screen),
      screen_(screen),
      flow_(AccountFormFlow::Seams{[this] { return validate(); },
                                   [this]() -> std::function<bool()> {
                                     // Taken as the submission starts, while the screen is a route.
                                     return [guard = ShownGuard(&screen_)] { return guard.isShown(); };
                                   },
                                   [this](const AccountFormState& state) { show(state); }}) {}

void AccountForm::addField(FormTextField& field) { fields_.append(&field); }

void AccountForm::setMainAction(BusyActionSlot& slot) {
  slot_ = &slot;
  // Paints the current state at once, so a slot registered in the middle of a submission starts
  // out busy.
  show(flow_.state());
}

void AccountForm::addLink(QWidget& link) {
  links_.append(&link);
  link.setEnabled(accountFormView(flow_.state()).linksEnabled);
}

void AccountForm::setErrorBox(AuthErrorBox& box) {
  errorBox_ = &box;
  show(flow_.state());
}

bool AccountForm::validate() {
  bool valid = true;
  for (const QPointer<FormTextField>& field : fields_) {
    // No early exit: each field's validator has to run for its message to appear, even after
    // another has failed.
    if (field && !field->validate()) {
      valid = false;
    }
  }
  return valid;
}

QCoro::Task<void> AccountForm::submit(AccountFormSubmission submission) { return flow_.submit(std::move(submission)); }

void AccountForm::start(AccountFormSubmission submission, QString what) {
  platform::spawn(flow_.submit(std::move(submission)), std::move(what));
}

// Safe to call before all widgets are registered, since each missing one is passed over; the
// setters rely on this.
void AccountForm::show(const AccountFormState& state) {
  const AccountFormView view = accountFormView(state);
  if (slot_) {
    slot_->setBusy(!view.mainButtonShown);
  }
  for (const QPointer<QWidget>& link : links_) {
    if (link) {
      link->setEnabled(view.linksEnabled);
    }
  }
  if (errorBox_) {
    errorBox_->setMessage(view.errorBoxText.value_or(QString()));
    // Visibility follows the presence of a text, not its length: an empty but set error text still
    // shows the box.
    setShown(*errorBox_, view.errorBoxText.has_value());
  }
}

}  // namespace brisvale
