#include "providers/nodes_load_provider.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <string>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/off_thread.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/worker_queue.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_codec.h"
#include "providers/nodes_load_writer.h"
#include "services/api_providers.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/simd_envelope_reader.h"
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
  bool allEqual = fresh.size() == previous.size();
  const qsizetype common = std::min(fresh.size(), previous.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (fresh.at(i) == previous.at(i)) {
      fresh[i] = previous.at(i);
    } else {
      allEqual = false;
    }
  }
  if (allEqual) fresh = previous;
}

// The fresh list with the parts it shares with the list shown before taken from that one
// (worker thread; both are only read). Equal to `fresh` in every case.
NodesLoadResult shareUnchangedParts(NodesLoadResult fresh, const NodesLoadResult& previous) {
  takeEqualElements(fresh.nodes, previous.nodes);
  if (fresh.v2 && previous.v2) takeEqualElements(fresh.v2->lines, previous.v2->lines);
  if (fresh.catalog && previous.catalog) takeEqualElements(fresh.catalog->items, previous.catalog->items);
  return fresh;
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

// The second worker of a restart's fresh list: its cache text beside the sharing on the first.
platform::WorkerQueue& cacheTextQueue() {
  static platform::WorkerQueue* const queue = new platform::WorkerQueue;  // lives until the process ends
  return *queue;
}

// What the worker hands back for a large fetched list: the list to publish and its cache text.
struct EncodedList {
  NodesLoadResult result;
  std::string text;
};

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

QCoro::Task<NodesLoadResult> NodesLoadNotifier::startRequest() {
  const std::shared_ptr<NodeApi> api = ref().read(nodeApiProvider);
  // The api is kept by the call: the request may run on after this notifier is gone.
  co_return co_await api->loadNodesWithFallback();
}

QCoro::Task<NodesLoadState> NodesLoadNotifier::build() {
  const auto alive = lifetime();
  std::optional<NodesLoadState> superseded;
  if (const AsyncValue<NodesLoadState> current = state(); current.hasValue()) superseded = *current.valueOrNull();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  // The request, the credential read and the cache read run side by side (tasks start at once);
  // a cached list is still published before the fresh one.
  QCoro::Task<NodesLoadResult> request = startRequest();
  QCoro::Task<Session> sessionRead = currentSession();
  QCoro::Task<std::optional<CacheEnvelope<NodesLoadResult>>> cacheRead =
      readEnvelopeWithSimdjson<NodesLoadResult>(*cache, cacheKey(), decodeNodesLoadResult, decodeNodesLoadResultSimd);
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
                                                          std::optional<QCoro::Task<NodesLoadResult>> request) {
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
                                                                             QCoro::Task<NodesLoadResult> request) {
  const auto alive = lifetime();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  Fetched fetched;
  fetched.result = co_await std::move(request);
  fetched.savedAt = platform::Scheduler::instance().now();
  if (!alive) co_return fetched;
  // The list shown when the answer came (the cached one during a restart).
  std::optional<NodesLoadResult> shown = previousResult();
  // Encoded before the session check: no new wait comes between the check and the store. A
  // large list is encoded on the worker, sharing what did not change with the list shown.
  std::string text;
  if (isLargeList(fetched.result) && shown) {
    // Sharing with the list shown and writing the cache text only read the fresh list (its
    // elements are shared, not changed): both run at once, on two workers.
    // Both copies leave this thread: whichever worker lets go last frees the fresh list.
    NodesLoadResult forText = fetched.result;
    auto share = [fresh = std::move(fetched.result), shown = std::move(*shown)]() mutable {
      return shareUnchangedParts(std::move(fresh), shown);
    };
    auto encode = [fresh = std::move(forText), savedAt = fetched.savedAt] {
      return writeNodesLoadEnvelopeText(fresh, savedAt);
    };
    QCoro::Task<NodesLoadResult> sharing = platform::runOffThread(std::move(share));
    QCoro::Task<std::string> writing = platform::runOffThread(std::move(encode), cacheTextQueue());
    NodesLoadResult shared = co_await std::move(sharing);
    text = co_await std::move(writing);
    fetched.result = std::move(shared);
  } else if (isLargeList(fetched.result)) {
    auto encode = [fresh = std::move(fetched.result), savedAt = fetched.savedAt]() mutable {
      EncodedList encoded;
      encoded.result = std::move(fresh);
      encoded.text = writeNodesLoadEnvelopeText(encoded.result, savedAt);
      return encoded;
    };
    EncodedList encoded = co_await platform::runOffThread(std::move(encode));
    fetched.result = std::move(encoded.result);
    text = std::move(encoded.text);
  } else {
    text = writeNodesLoadEnvelopeText(fetched.result, fetched.savedAt);
  }
  if (!alive) co_return fetched;
  if (co_await currentSession() != session || !alive) {
    qCDebug(lcNodesLoad) << "line list of an ended session not stored";
    co_return fetched;
  }
  co_await cache->writeTextUtf8(cacheKey(), std::move(text));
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
