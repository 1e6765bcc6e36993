#include "providers/nodes_load_provider.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/off_thread.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/worker_queue.h"
#include "providers/account_providers.h"
#include "providers/nodes_cache_read.h"
#include "providers/nodes_load_codec.h"
#include "providers/nodes_load_writer.h"
#include "services/api_providers.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/local_cache_store.h"
#include "services/node_api.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcNodesLoad, "brisvale.providers.nodes_load", QtWarningMsg)

using platform::AsyncValue;

QString cacheKey() { return QString::fromLatin1(CacheKeys::nodes); }

// Lists from this many nodes on are encoded for the cache on a worker thread.
constexpr qsizetype kLargeListNodes = 64;

bool isLargeList(const NodesLoadResult& result) { return result.nodes.size() >= kLargeListNodes; }

// Every element of `fresh` that equals the one at its place in `previous` is taken from
// `previous`, and the whole list when all are equal: the comparisons of the publish then meet
// shared data. The list's value stays the same.
template <typename T>
void takeEqualElements(QList<T>& fresh, const QList<T>& previous) {
  // The usual case, an unchanged list, only reads: no element is copied or assigned.
  if (fresh == previous) {
    platform::releaseOffThread(std::exchange(fresh, previous));  // freed after the hand-back
    return;
  }
  const qsizetype common = std::min(fresh.size(), previous.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (fresh.at(i) == previous.at(i)) fresh[i] = previous.at(i);
  }
}

// `fresh` with the elements it shares with `shown` taken from that one, on `queue`. Equal to
// `fresh` in every case.
template <typename T>
QCoro::Task<QList<T>> shareUnchanged(QList<T> fresh, QList<T> shown, platform::WorkerQueue& queue) {
  auto share = [fresh = std::move(fresh), shown = std::move(shown)]() mutable {
    takeEqualElements(fresh, shown);
    return std::move(fresh);
  };
  co_return co_await platform::runOffThread(std::move(share), queue);
}

// Nothing else holds the lists of `result` any more.
bool soleHolder(const NodesLoadResult& result) {
  const auto sole = [](const auto& list) { return list.isEmpty() || list.isDetached(); };
  return sole(result.nodes) && (!result.v2 || sole(result.v2->lines)) &&
         (!result.catalog || sole(result.catalog->items));
}

// A large list that a newer one replaced is released on the worker once the providers and
// screens that showed it have let go of it.
void releaseSuperseded(std::optional<NodesLoadState> superseded) {
  if (!superseded || !isLargeList(superseded->result())) return;
  NodesLoadResult result = superseded->result();
  superseded.reset();
  platform::releaseOffThreadWhenUnshared(std::move(result), soleHolder);
}

// The worker that writes a fetched list's cache text: a queue of its own, so that during a
// restart it runs beside the read of the cached list. It also compares one of the three lists.
platform::WorkerQueue& cacheTextQueue() {
  static platform::WorkerQueue* const queue = new platform::WorkerQueue;  // lives until the process ends
  return *queue;
}

// The third worker that compares a fresh list with the one shown; it also builds the lines of
// a large cached list.
platform::WorkerQueue& shareQueue() {
  static platform::WorkerQueue* const queue = new platform::WorkerQueue;  // lives until the process ends
  return *queue;
}

// The line list's workers, started before its work begins: started later, beside the workers
// busy with a large list, a thread's start held the GUI thread for up to 20 ms.
void startListWorkers() {
  platform::WorkerQueue::shared().start();
  platform::WorkerQueue::releases().start();
  cacheTextQueue().start();
  shareQueue().start();
}

// The fresh list with the parts it shares with the list shown before taken from that one: its
// three lists compared at once, on three workers. Equal to `fresh` in every case.
QCoro::Task<NodesLoadResult> shareUnchangedParts(NodesLoadResult fresh, NodesLoadResult shown) {
  QCoro::Task<QList<NodeInfo>> nodes =
      shareUnchanged(std::move(fresh.nodes), shown.nodes, platform::WorkerQueue::shared());
  std::optional<QCoro::Task<QList<NodeLineV2>>> lines;
  if (fresh.v2 && shown.v2) {
    lines.emplace(shareUnchanged(std::move(fresh.v2->lines), shown.v2->lines, cacheTextQueue()));
  }
  std::optional<QCoro::Task<QList<NodePickerItem>>> items;
  if (fresh.catalog && shown.catalog) {
    items.emplace(shareUnchanged(std::move(fresh.catalog->items), shown.catalog->items, shareQueue()));
  }
  fresh.nodes = co_await std::move(nodes);
  if (lines) fresh.v2->lines = co_await std::move(*lines);
  if (items) fresh.catalog->items = co_await std::move(*items);
  co_return fresh;
}

}  // namespace

QCoro::Task<NodesLoadNotifier::Session> NodesLoadNotifier::currentSession() {
  Session session;
  session.version = ref().read(authSessionVersionProvider);
  AuthTokenStore* tokens = ref().read(authTokenStoreProvider);
  platform::Attempt<std::optional<QString>> read = co_await platform::attempt(tokens->readToken());
  if (read.value) session.credential = std::move(*read.value);
  if (read.error) {
    // The request itself will fail on the same read; an unreadable credential counts as none.
    platform::handleError(read.error, [](const std::exception& error) {
      qCDebug(lcNodesLoad) << "credential unreadable:" << error.what();
    });
  }
  co_return session;
}

std::optional<NodesLoadResult> NodesLoadNotifier::previousResult() const {
  const AsyncValue<NodesLoadState> current = state();
  const NodesLoadState* shown = current.valueOrNull();
  return shown ? std::optional<NodesLoadResult>(shown->result()) : std::nullopt;
}

QCoro::Task<NodesLoadNotifier::Answer> NodesLoadNotifier::startRequest() {
  const std::shared_ptr<NodeApi> api = ref().read(nodeApiProvider);
  // The api is kept by the call: the request may run on after this notifier is gone. Nothing
  // below touches the notifier.
  NodesLoadResult result = co_await api->loadNodesWithFallback();
  const platform::UtcTime savedAt = platform::Scheduler::instance().now();
  if (!isLargeList(result)) {
    std::string text = writeNodesLoadEnvelopeText(result, savedAt);
    co_return Answer{std::move(result), savedAt, platform::PreparedText{std::move(text), nullptr}};
  }
  // A large text is also escaped for the preference file here, not by the file's write.
  auto encode = [result = std::move(result), savedAt]() mutable {
    platform::PreparedText text = platform::PreparedText::prepare(writeNodesLoadEnvelopeText(result, savedAt));
    return Answer{std::move(result), savedAt, std::move(text)};
  };
  co_return co_await platform::runOffThread(std::move(encode), cacheTextQueue());
}

QCoro::Task<NodesLoadState> NodesLoadNotifier::build() {
  const auto alive = lifetime();
  startListWorkers();
  std::optional<NodesLoadState> superseded;
  if (const AsyncValue<NodesLoadState> current = state(); current.hasValue()) superseded = *current.valueOrNull();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  // The request, the credential read and the cache read run side by side (tasks start at once);
  // a cached list is still published before the fresh one.
  QCoro::Task<Answer> request = startRequest();
  QCoro::Task<Session> sessionRead = currentSession();
  QCoro::Task<std::optional<CacheEnvelope<NodesLoadResult>>> cacheRead =
      readCachedNodesLoad(*cache, cacheKey(), shareQueue());
  const Session session = co_await std::move(sessionRead);
  const auto envelope = co_await std::move(cacheRead);
  if (!alive) co_return NodesLoadState(NodesLoadResult{}, false);  // the container is gone: dropped
  if (envelope) {
    const NodesLoadState cached(envelope->data(), true, envelope->savedAt());
    platform::spawn(_refreshInBackground(cached, session, std::move(request)),
                    QStringLiteral("line list revalidation"));
    releaseSuperseded(std::move(superseded));
    co_return cached;
  }
  // A fetch that outlived its session was not stored; the account refresh that ended the session
  // rebuilds the list, so this build's result is dropped then.
  Fetched fetched = co_await _fetchLatestNodes(session, std::move(request));
  NodesLoadState fresh(std::move(fetched.result), false, fetched.savedAt);
  if (alive) releaseSuperseded(std::move(superseded));
  co_return fresh;
}

QCoro::Task<void> NodesLoadNotifier::refresh() {
  co_await _refreshInBackground(state().loadedValue(), std::nullopt, std::nullopt);
}

QCoro::Task<void> NodesLoadNotifier::refreshSilently() {
  if (!state().hasValue()) co_return;
  co_await refresh();
}

QCoro::Task<void> NodesLoadNotifier::_refreshInBackground(std::optional<NodesLoadState> previous,
                                                          std::optional<Session> started,
                                                          std::optional<QCoro::Task<Answer>> request) {
  const auto alive = lifetime();
  if (previous) {
    setState(AsyncValue<NodesLoadState>::data(previous->copyWith({.isFromCache = true, .clearLastError = true})));
  }
  Session session;
  if (started) {
    session = *started;
  } else {
    session = co_await currentSession();
    if (!alive) co_return;
  }
  if (!request) request.emplace(startRequest());
  platform::Attempt<Fetched> outcome = co_await platform::attempt(_fetchLatestNodes(session, std::move(*request)));
  const std::optional<Fetched> fetched = std::move(outcome.value);
  const std::exception_ptr error = outcome.error;
  if (!alive) co_return;

  if ((fetched && !fetched->stored) || co_await currentSession() != session || !alive) {
    qCDebug(lcNodesLoad) << "line list refresh of an ended session dropped";
    co_return;
  }
  if (fetched) {
    setState(AsyncValue<NodesLoadState>::data(NodesLoadState(fetched->result, false, fetched->savedAt)));
    releaseSuperseded(std::move(previous));
  } else if (previous) {
    setState(AsyncValue<NodesLoadState>::data(
        previous->copyWith({.isFromCache = true, .lastError = QString::fromUtf16(kRefreshFailedText)})));
  } else {
    setState(AsyncValue<NodesLoadState>::failure(error));
  }
}

QCoro::Task<NodesLoadNotifier::Fetched> NodesLoadNotifier::_fetchLatestNodes(Session session,
                                                                             QCoro::Task<Answer> request) {
  const auto alive = lifetime();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  Answer answer = co_await std::move(request);
  Fetched fetched;
  fetched.result = std::move(answer.result);
  fetched.savedAt = answer.savedAt;
  if (!alive) co_return fetched;
  // A large list shares what did not change with the list shown when it came (the cached one
  // during a restart), on workers. Its cache text was written when it came: no new wait
  // comes between the session check and the store.
  if (std::optional<NodesLoadResult> shown = previousResult(); shown && isLargeList(fetched.result)) {
    fetched.result = co_await shareUnchangedParts(std::move(fetched.result), std::move(*shown));
  }
  if (!alive) co_return fetched;
  if (co_await currentSession() != session || !alive) {
    qCDebug(lcNodesLoad) << "line list of an ended session not stored";
    co_return fetched;
  }
  co_await cache->writePreparedText(cacheKey(), std::move(answer.cacheText));
  fetched.stored = true;
  co_return fetched;
}

const platform::AsyncNotifierProvider<NodesLoadNotifier, NodesLoadState> nodesLoadProvider{
    QStringLiteral("nodesLoadProvider")};

const platform::FutureProvider<QList<NodeInfo>> nodesProvider{
    QStringLiteral("nodesProvider"), [](platform::Ref& ref) -> QCoro::Task<QList<NodeInfo>> {
      const NodesLoadState state = co_await ref.watchFuture(nodesLoadProvider);
      co_return state.result().nodes;
    }};

const platform::Provider<std::optional<NodeCatalogV2>> nodeCatalogV2Provider{
    QStringLiteral("nodeCatalogV2Provider"), [](platform::Ref& ref) -> std::optional<NodeCatalogV2> {
      const AsyncValue<NodesLoadState> load = ref.watch(nodesLoadProvider);
      const NodesLoadState* state = load.valueOrNull();
      return state ? state->result().catalog : std::nullopt;
    }};

}  // namespace brisvale
