#include "providers/nodes_load_provider.h"

#include <QLoggingCategory>

#include <exception>

#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_codec.h"
#include "services/api_providers.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/local_cache_store.h"
#include "services/node_api.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcNodesLoad, "brisvale.providers.nodes_load", QtWarningMsg)

using platform::AsyncValue;

QString cacheKey() { return QString::fromLatin1(CacheKeys::nodes); }

}  // namespace

QCoro::Task<NodesLoadNotifier::Session> NodesLoadNotifier::currentSession() {
  Session session;
  session.version = ref().read(authSessionVersionProvider);
  AuthTokenStore* tokens = ref().read(authTokenStoreProvider);
  try {
    session.credential = co_await tokens->readToken();
  } catch (const std::exception& error) {
    // The request itself will fail on the same read; an unreadable credential counts as none.
    qCDebug(lcNodesLoad) << "credential unreadable:" << error.what();
  }
  co_return session;
}

QCoro::Task<NodesLoadState> NodesLoadNotifier::build() {
  const auto alive = lifetime();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  const Session session = co_await currentSession();
  const auto envelope = co_await cache->readEnvelope<NodesLoadResult>(cacheKey(), decodeNodesLoadResult);
  if (!alive) co_return NodesLoadState(NodesLoadResult{}, false);  // the container is gone: dropped
  if (envelope) {
    const NodesLoadState cached(envelope->data(), true, envelope->savedAt());
    platform::spawn(_refreshInBackground(cached, session), QStringLiteral("line list revalidation"));
    co_return cached;
  }
  // A fetch that outlived its session was not stored; the account refresh that ended the session
  // rebuilds the list, so this build's result is dropped then.
  Fetched fetched = co_await _fetchLatestNodes(session);
  NodesLoadState fresh(std::move(fetched.result), false, fetched.savedAt);
  co_return fresh;
}

QCoro::Task<void> NodesLoadNotifier::refresh() { co_await _refreshInBackground(state().loadedValue(), std::nullopt); }

QCoro::Task<void> NodesLoadNotifier::refreshSilently() {
  if (!state().hasValue()) co_return;
  co_await refresh();
}

QCoro::Task<void> NodesLoadNotifier::_refreshInBackground(std::optional<NodesLoadState> previous,
                                                          std::optional<Session> started) {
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
  std::optional<Fetched> fetched;
  std::exception_ptr error;
  try {
    fetched = co_await _fetchLatestNodes(session);
  } catch (...) {
    error = std::current_exception();
  }
  if (!alive) co_return;
  if ((fetched && !fetched->stored) || co_await currentSession() != session || !alive) {
    qCDebug(lcNodesLoad) << "line list refresh of an ended session dropped";
    co_return;
  }
  if (fetched) {
    setState(AsyncValue<NodesLoadState>::data(NodesLoadState(fetched->result, false, fetched->savedAt)));
  } else if (previous) {
    setState(AsyncValue<NodesLoadState>::data(
        previous->copyWith({.isFromCache = true, .lastError = QString::fromUtf16(kRefreshFailedText)})));
  } else {
    setState(AsyncValue<NodesLoadState>::failure(error));
  }
}

QCoro::Task<NodesLoadNotifier::Fetched> NodesLoadNotifier::_fetchLatestNodes(Session session) {
  const auto alive = lifetime();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  const std::shared_ptr<NodeApi> api = ref().read(nodeApiProvider);
  Fetched fetched;
  fetched.result = co_await api->loadNodesWithFallback();
  fetched.savedAt = platform::Scheduler::instance().now();
  if (!alive) co_return fetched;
  if (co_await currentSession() != session || !alive) {
    qCDebug(lcNodesLoad) << "line list of an ended session not stored";
    co_return fetched;
  }
  co_await cache->writeEnvelope<NodesLoadResult>(
      cacheKey(), CacheEnvelope<NodesLoadResult>(fetched.result, fetched.savedAt), encodeNodesLoadResult);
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
