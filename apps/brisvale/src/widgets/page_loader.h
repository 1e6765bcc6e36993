#pragma once

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/lifetime.h"
#include "platform/async/live_task.h"
#include "widgets/load_state_body.h"

class QWidget;

namespace brisvale {

// Hands out a "still shown" test captured at the call: a load takes one before its first wait
// and asks it after the wait.
using ShownGuardFactory = std::function<std::function<bool()>()>;

// The tests of `screen`: a ShownGuard captured at each call (false once the screen is gone).
ShownGuardFactory shownGuardsOf(const QWidget* screen);

class LatestLoads;

// One load of a screen, begun before its first wait (see LatestLoads::begin).
class LoadTicket final {
 public:
  // Whether the load's result still counts: the LatestLoads that began it exists, the screen is
  // still shown and no newer load has begun since.
  bool counts() const;

 private:
  friend class LatestLoads;
  LoadTicket(const LatestLoads* loads, platform::LifetimeToken alive, std::function<bool()> shown, quint64 generation)
      : loads_(loads), alive_(std::move(alive)), shown_(std::move(shown)), generation_(generation) {}

  const LatestLoads* loads_;
  platform::LifetimeToken alive_;
  std::function<bool()> shown_;
  quint64 generation_;
};

// The bookkeeping of one screen's loads: the newest load begun wins, and a result is dropped
// once its screen is no longer shown or the owner of this object is gone. A member of the
// screen or of its actions object:
//
//   const LoadTicket ticket = loads_.begin();
//   state_.loading = true;  // ... and show it
//   auto settling = settleLoad(ticket, [this] { return fetchList(); });
//   std::optional<platform::Attempt<List>> outcome = co_await std::move(settling);
//   if (!outcome) co_return;  // touch nothing: gone, hidden or superseded
class LatestLoads final {
 public:
  explicit LatestLoads(ShownGuardFactory shownGuards) : shownGuards_(std::move(shownGuards)) {}
  Q_DISABLE_COPY_MOVE(LatestLoads)

  // A new load: every load begun before it stops counting.
  LoadTicket begin();

 private:
  friend class LoadTicket;

  ShownGuardFactory shownGuards_;
  quint64 generation_ = 0;
  platform::Lifetime lifetime_;
};

// Starts `fetch()` and awaits it: its value or what it threw (also what `fetch` itself threw),
// or none when the result no longer counts (`ticket.counts()` after the wait). A free
// coroutine: it holds copies of the ticket and the fetch.
template <typename Fetch, typename T = typename std::invoke_result_t<Fetch&>::value_type>
QCoro::Task<std::optional<platform::Attempt<T>>> settleLoad(LoadTicket ticket, Fetch fetch) {
  platform::Attempt<T> outcome = co_await platform::attempt([&] { return fetch(); });
  std::optional<platform::Attempt<T>> counted;
  if (ticket.counts()) counted = std::move(outcome);
  co_return counted;
}

// What a screen knows of its one load: loading at start, the error text of the last failure,
// and the last value received (kept when a reload fails).
template <typename T>
struct PageLoadState {
  bool loading = true;
  std::optional<QString> errorText;
  T value{};
};

// The body to show: progress while loading, the error card when an error text is set, the
// content, or the empty card when `isEmpty`.
template <typename T>
LoadBodyMode loadBodyModeOf(const PageLoadState<T>& state, bool isEmpty) {
  if (state.loading) return LoadBodyMode::progress;
  if (state.errorText) return LoadBodyMode::error;
  return isEmpty ? LoadBodyMode::empty : LoadBodyMode::content;
}

// Runs the loads of a screen that loads one thing. A load sets loading and clears the error
// text, awaits the fetch and, when the screen is still shown and no newer load has begun
// meanwhile, keeps the value or the error text (`errorText` of what the fetch threw) and ends
// loading. `changed` runs after each state change.
template <typename T>
class PageLoader final {
 public:
  using Fetch = std::function<QCoro::Task<T>()>;
  using ErrorText = std::function<QString(const std::exception_ptr&)>;

  PageLoader(const QWidget* screen, ErrorText errorText, std::function<void()> changed)
      : loads_(shownGuardsOf(screen)), errorText_(std::move(errorText)), changed_(std::move(changed)) {}

  const PageLoadState<T>& state() const { return state_; }

  QCoro::Task<void> load(Fetch fetch) {
    const LoadTicket ticket = loads_.begin();
    state_.loading = true;
    state_.errorText.reset();
    changed_();
    QCoro::Task<std::optional<platform::Attempt<T>>> settling = settleLoad(ticket, std::move(fetch));
    std::optional<platform::Attempt<T>> outcome = co_await std::move(settling);
    if (!outcome) co_return;
    if (outcome->value) {
      state_.value = std::move(*outcome->value);
    } else {
      state_.errorText = errorText_(outcome->error);
    }
    state_.loading = false;
    changed_();
  }

 private:
  LatestLoads loads_;
  ErrorText errorText_;
  std::function<void()> changed_;
  PageLoadState<T> state_;
};

}  // namespace brisvale
