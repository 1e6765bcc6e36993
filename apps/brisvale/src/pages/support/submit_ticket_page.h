#pragma once

#include <QWidget>

#include <optional>

#include "config/package_info.h"
#include "models/submit_ticket_prefill.h"
#include "widgets/account_form_flow.h"

class QComboBox;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ElidedLabel;
class FormTextField;
class LimitedTextArea;
class LoadStateBody;
class PrimaryActionButton;
class SignInGate;

// A new support ticket (Chinese only), behind the sign-in gate: the category, a title (200
// units) and a description (4000 units), sent with the connection context of the prefill
// (given, or built once when the screen opens). A success says "工单已提交" and replaces this
// screen with the new ticket's detail; a failure shows its text under the form and keeps
// what was typed. The account forms' submit flow (one submission at a time, the still-shown
// checks) drives it. Built once: the fields survive every change of the sign-in state.
//
// Keys: "submitTicket.category", "submitTicket.title", "submitTicket.description",
// "submitTicket.submit".
class SubmitTicketPage final : public QWidget {
  Q_OBJECT

 public:
  SubmitTicketPage(platform::ProviderContainer& container, const SubmitTicketPrefill* prefill,
                   PackageInfoSource& package = packageInfoSource(), QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SubmitTicketPage)

  const std::optional<SubmitTicketPrefill>& prefill() const { return prefill_; }
  bool isSubmitting() const { return flow_.isBusy(); }
  SignInGate& gate() const { return *gate_; }
  LoadStateBody& body() const { return *body_; }
  FormTextField& titleField() const { return *title_; }
  LimitedTextArea& descriptionField() const { return *description_; }
  QComboBox& categoryBox() const { return *category_; }
  QString errorText() const;

 private:
  QCoro::Task<void> initPrefill(PackageInfoSource& package);
  void applyPrefill(const SubmitTicketPrefill& prefill);
  void submit();
  void applyState();

  platform::ProviderContainer& container_;
  std::optional<SubmitTicketPrefill> prefill_;
  bool prefillLoading_ = true;

  QComboBox* category_;
  FormTextField* title_;
  LimitedTextArea* description_;
  QWidget* contextCard_;
  ElidedLabel* contextLines_;
  ElidedLabel* errorLabel_;
  PrimaryActionButton* submitButton_;
  LoadStateBody* body_;
  SignInGate* gate_;
  AccountFormFlow flow_;
};

}  // namespace brisvale
