#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "platform/state/async_value.h"
#include "platform/state/provider_watcher.h"

namespace brisvale {

class LoginRequiredHint;
class ProgressIndicator;

// The sign-in state a screen gates on. A reload with a value keeps that value.
enum class SignInState { loading, error, signedOut, signedIn };
SignInState signInStateOf(const platform::AsyncValue<bool>& loggedIn);

// The body of a screen that needs a sign-in, by isLoggedInProvider: a centred progress
// indicator while it loads, LoginRequiredHint with `errorMessage` on its error or with
// `signedOutMessage` when signed out, else the content. The content is built once and kept
// (hidden) across every change, so what the user typed survives. `changed` runs after each
// change of the state (and once at construction).
class SignInGate final : public QWidget {
  Q_OBJECT

 public:
  struct Messages {
    QString error;
    QString signedOut;
  };

  // Takes ownership of `content`.
  SignInGate(platform::ProviderContainer& container, Messages messages, QWidget* content,
             std::function<void(SignInState)> changed = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SignInGate)

  SignInState state() const { return state_; }
  QWidget* content() const { return content_; }
  LoginRequiredHint& hint() const { return *hint_; }

 private:
  void apply(SignInState state);

  Messages messages_;
  QWidget* progress_;
  QWidget* hintBox_;
  LoginRequiredHint* hint_;
  QWidget* content_;
  std::function<void(SignInState)> changed_;
  SignInState state_ = SignInState::loading;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
