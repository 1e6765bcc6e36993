#pragma once

#include <QWidget>

#include <optional>

#include "pages/account/account_deletion_actions.h"

class QCheckBox;

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ElidedLabel;
class FormTextField;
class GlassCard;
class PrimaryActionButton;
class ProgressIndicator;

// The account deletion screen (Chinese only): after its first frame it loads the deletion
// status; the explanation, the subscription card (with the acknowledgement box when the status
// hints at a subscription), the orange notice card, and the confirmation card with the current
// password and "确认删除账号" when the status allows a password confirmation. A deletion asks a
// last question, then deletes, shows "账号已删除" and leaves the home with the sign-in page
// above it. Built once, updated in place; the password stays in its field.
//
// Keys: "deletion-ack-checkbox", "deletion-password-input", "deletion-submit-button"; the
// notice card "deletion-message".
class AccountDeletionPage final : public QWidget {
  Q_OBJECT

 public:
  // What `seams` leaves empty: the container's AuthActions, the dialog, the snack bars and the
  // navigator.
  explicit AccountDeletionPage(platform::ProviderContainer& container,
                               std::optional<AccountDeletionActions::Seams> seams = std::nullopt,
                               QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AccountDeletionPage)

  const AccountDeletionActions& actions() const { return actions_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AccountDeletionActions::Seams pageSeams();
  AccountDeletionActions::Seams bound(AccountDeletionActions::Seams seams);
  QWidget* setupExplanation();
  QWidget* setupSubscription();
  QWidget* setupConfirmation();
  void show(const AccountDeletionState& state);

  platform::ProviderContainer& container_;
  AccountDeletionActions actions_;
  bool started_ = false;
  ProgressIndicator* progress_ = nullptr;
  QWidget* content_ = nullptr;
  ElidedLabel* hint_ = nullptr;
  QCheckBox* acknowledge_ = nullptr;
  GlassCard* messageCard_ = nullptr;
  ElidedLabel* message_ = nullptr;
  GlassCard* confirmation_ = nullptr;
  ElidedLabel* pendingNotice_ = nullptr;
  FormTextField* password_ = nullptr;
  PrimaryActionButton* submit_ = nullptr;
};

}  // namespace brisvale
