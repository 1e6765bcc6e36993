/*
 * Loads the store's lists side by side and returns them as one DedicatedLists. Each request runs
 * in a collect coroutine that moves its answer into a shared struct or notes its error, so one
 * failure does not stop the others. The loaders await these coroutines in turn and throw the noted
 * error, if there is one, only at the end.
 */
#include "pages/plans/plans_store.h"

#include <exception>
#include <utility>

#include "platform/async/live_task.h"
#include "platform/core/error_text.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"

namespace brisvale {

namespace {

// The first error of a group of requests, in the order they ended.
struct FirstError {
  std::exception_ptr error;
};

// Awaits one request into its member of the shared lists (kept alive by this frame too).
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<DedicatedLists> lists, T DedicatedLists::*member,
                          std::shared_ptr<FirstError> first) {
  platform::Attempt<T> outcome = co_await platform::attempt(std::move(task));
  if (outcome.value) (*lists).*member = std::move(*outcome.value);
  // First by time, not by place in the loader: if the orders fail before the products do, the
  // orders' error is kept.
  if (outcome.error && !first->error) first->error = outcome.error;
}

}  // namespace

const platform::Provider<PlansStoreFactory> plansStoreFactoryProvider{
    QStringLiteral("plansStoreFactoryProvider"), [](platform::Ref& ref) -> PlansStoreFactory {
      const DedicatedStoreApiFactory makeApi = ref.read(dedicatedStoreApiFactoryProvider);
      return [makeApi]() -> std::unique_ptr<PlansStore> { return std::make_unique<DedicatedPlansStore>(makeApi()); };
    }};

QCoro::Task<DedicatedLists> loadDedicatedLists(PlansStore& store, bool withInstances) {
  auto lists = std::make_shared<DedicatedLists>();
  auto first = std::make_shared<FirstError>();
  // Every request starts before the first wait.
  std::vector<QCoro::Task<void>> running;
  // A QCoro task runs from its creation to its first suspension, so filling the vector is what
  // starts the requests.
  running.push_back(collect(store.listProducts(), lists, &DedicatedLists::products, first));
  if (withInstances) running.push_back(collect(store.listInstances(), lists, &DedicatedLists::instances, first));
  running.push_back(collect(store.listTeams(), lists, &DedicatedLists::teams, first));
  running.push_back(collect(store.listOrders(), lists, &DedicatedLists::orders, first));
  // The waits overlap: requests of 100, 300 and 200 ms take about 300 ms here, not 600.
  for (QCoro::Task<void>& request : running) {
    co_await std::move(request);
  }
  // Thrown after the loop, so no request is still running when the caller sees the error.
  if (first->error) std::rethrow_exception(first->error);
  DedicatedLists loaded = *lists;
  co_return loaded;
}

QCoro::Task<DedicatedLists> loadOrdersAndLines(PlansStore& orders, PlansStore& lines) {
  auto lists = std::make_shared<DedicatedLists>();
  auto first = std::make_shared<FirstError>();
  std::vector<QCoro::Task<void>> running;
  running.push_back(collect(orders.listOrders(), lists, &DedicatedLists::orders, first));
  running.push_back(collect(lines.listInstances(), lists, &DedicatedLists::instances, first));
  for (QCoro::Task<void>& request : running) {
    co_await std::move(request);
  }
  if (first->error) std::rethrow_exception(first->error);
  DedicatedLists loaded = *lists;
  co_return loaded;
}

QString dedicatedLoadErrorText(const std::exception_ptr& error) { return platform::describeError(error); }

}  // namespace brisvale
