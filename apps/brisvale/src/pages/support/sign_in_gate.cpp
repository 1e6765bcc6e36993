/*
 * Shows one of three stacked parts, chosen by the value of the login provider. The watcher passes
 * each value through signInStateOf() to apply(), which stores the state, sets the hint's message,
 * switches the parts and then tells the owner. The content is only hidden and shown, so it keeps
 * its own state.
 */
#include "pages/support/sign_in_gate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/login_required_hint.h"
#include "providers/account_providers.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/visibility.h"

namespace brisvale {

SignInState signInStateOf(const platform::AsyncValue<bool>& loggedIn) {
  // The error is tested first, so it decides the state even if a value is present as well.
  if (loggedIn.hasError()) return SignInState::error;
  if (const bool* value = loggedIn.valueOrNull()) return *value ? SignInState::signedIn : SignInState::signedOut;
  return SignInState::loading;
}

SignInGate::SignInGate(platform::ProviderContainer& container, Messages messages, QWidget* content,
                       std::function<void(SignInState)> changed, QWidget* parent)
    : QWidget(parent),
      messages_(std::move(messages)),
      progress_(new QWidget),
      hint_(new LoginRequiredHint(container, messages_.signedOut)),
      content_(content),
      changed_(std::move(changed)),
      watcher_(container) {
  auto* progressLayout = new QVBoxLayout(progress_);
  progressLayout->addWidget(new ProgressIndicator, 0, Qt::AlignCenter);
  auto* hintScroll = new ScrollBody;
  hintScroll->addWidget(hint_);
  hintBox_ = hintScroll;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* part : {progress_, hintBox_, content_}) {
    part->hide();
    layout->addWidget(part);
  }
  // Watching starts last because apply() needs all three parts. The owner's callback can run
  // before this constructor returns, when the owner does not hold the gate yet.
  watcher_.watch(isLoggedInProvider,
                 [this](const platform::AsyncValue<bool>& loggedIn) { apply(signInStateOf(loggedIn)); });
}

void SignInGate::apply(SignInState state) {
  state_ = state;
  // One hint serves both states, so its message is set before its box is shown.
  if (state == SignInState::error) hint_->setMessage(messages_.error);
  if (state == SignInState::signedOut) hint_->setMessage(messages_.signedOut);
  setShown(*progress_, state == SignInState::loading);
  setShown(*hintBox_, state == SignInState::error || state == SignInState::signedOut);
  setShown(*content_, state == SignInState::signedIn);
  if (changed_) changed_(state);
}

}  // namespace brisvale
