#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "pages/support/help_center_labels.h"
#include "services/help_center_api_exception.h"
#include "widgets/load_state_body.h"
#include "widgets/shown_guard.h"

namespace brisvale {

// What a support screen knows of its one load: loading at start, the error text of the last
// failure, and the last value received (kept when a reload fails).
template <typename T>
struct HelpCenterLoadState {
  bool loading = true;
  std::optional<QString> errorText;
  T value{};
};

// The body to show: progress while loading, the error card when an error text is set, the
// content, or the empty card when `isEmpty`.
template <typename T>
LoadBodyMode loadBodyModeOf(const HelpCenterLoadState<T>& state, bool isEmpty) {
  if (state.loading) return LoadBodyMode::progress;
  if (state.errorText) return LoadBodyMode::error;
  return isEmpty ? LoadBodyMode::empty : LoadBodyMode::content;
}

// Runs the loads of one screen. A load sets loading and clears the error text, awaits the
// fetch and, when the screen is still shown and no newer load has started meanwhile, keeps the
// value or the error text (helpCenterApiErrorMessage for HelpCenterApiException, else
// `fallbackError`) and ends loading. `changed` runs after each state change.
template <typename T>
class HelpCenterLoader final {
 public:
  using Fetch = std::function<QCoro::Task<T>()>;

  HelpCenterLoader(const QWidget* screen, QString fallbackError, std::function<void()> changed)
      : screen_(screen), fallbackError_(std::move(fallbackError)), changed_(std::move(changed)) {}

  const HelpCenterLoadState<T>& state() const { return state_; }

  QCoro::Task<void> load(Fetch fetch) {
    const ShownGuard shown(screen_);
    const int generation = ++generation_;
    state_.loading = true;
    state_.errorText.reset();
    changed_();
    std::optional<T> value;
    std::optional<QString> error;
    bool otherFailure = false;
    try {
      QCoro::Task<T> request = fetch();
      value = co_await request;
    } catch (const HelpCenterApiException& failure) {
      error = helpCenterApiErrorMessage(failure);
    } catch (...) {
      otherFailure = true;  // the fallback text is the loader's: read only while the screen lives
    }
    if (!shown || generation != generation_) co_return;
    if (otherFailure) error = fallbackError_;
    if (value) state_.value = std::move(*value);
    state_.errorText = std::move(error);
    state_.loading = false;
    changed_();
  }

 private:
  QPointer<const QWidget> screen_;
  QString fallbackError_;
  std::function<void()> changed_;
  HelpCenterLoadState<T> state_;
  int generation_ = 0;
};

}  // namespace brisvale
