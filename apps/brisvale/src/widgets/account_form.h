#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "widgets/account_form_flow.h"

class QWidget;

namespace brisvale {

class AuthErrorBox;
class BusyActionSlot;
class FormTextField;

// The form conventions of the account screens, bound to their widgets: the screen builds its
// fields, main button slot, links and error box once, registers them here, and submits
// through submit(). Validation only on submit (every field's validator, all messages at once);
// while busy the main button gives way to the progress bar, the links are disabled and Enter
// does not submit; a failure shows its text in the error box, whose "重试" the screen points
// at the same submit. Fields keep what was typed. The "still shown" test is a ShownGuard
// of the screen taken as each submission starts (its route, its dialog). Owned by the screen
// (a child QObject).
//
//   form_ = new AccountForm(*this);
//   form_->addField(*account_); form_->addField(*password_);
//   form_->setMainAction(*slot_); form_->addLink(*forgot_); form_->setErrorBox(*errorBox_);
//   connect(password_, &FormTextField::submitted, this, [this] { submitNow(); });
//   void submitNow() { form_->start(AccountFormSubmission{...}, "sign-in"); }
class AccountForm final : public QObject {
  Q_OBJECT

 public:
  explicit AccountForm(QWidget& screen);
  Q_DISABLE_COPY_MOVE(AccountForm)

  void addField(FormTextField& field);
  void setMainAction(BusyActionSlot& slot);
  // Disabled while busy.
  void addLink(QWidget& link);
  // Hidden while there is no error text.
  void setErrorBox(AuthErrorBox& box);

  // Every field's validator; all messages shown at once. True when all pass.
  bool validate();
  const AccountFormState& state() const { return flow_.state(); }
  // AccountFormFlow::setErrorText on these widgets.
  void setErrorText(std::optional<QString> text) { flow_.setErrorText(std::move(text)); }
  bool isBusy() const { return flow_.isBusy(); }

  // The shared flow (account_form_flow.h) on these widgets.
  QCoro::Task<void> submit(AccountFormSubmission submission);
  // The same through the spawn boundary, for taps, Enter and the retry button; `what` names it
  // in the log of a failure.
  void start(AccountFormSubmission submission, QString what);

 private:
  void show(const AccountFormState& state);

  QWidget& screen_;
  QList<QPointer<FormTextField>> fields_;
  QList<QPointer<QWidget>> links_;
  QPointer<BusyActionSlot> slot_;
  QPointer<AuthErrorBox> errorBox_;
  AccountFormFlow flow_;
};

}  // namespace brisvale
