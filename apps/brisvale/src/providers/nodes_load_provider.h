#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "platform/core/utc_time.h"
#include "platform/state/provider.h"
#include "platform/storage/prepared_text.h"
#include "services/cache/cached_load_state.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The published state of the line list: the load result, whether it comes from the cache (or
// is being revalidated), when it was fetched or cached, and the text of the last failed
// background refresh. copyWith follows CachedLoadState's rules.
class NodesLoadState final {
 public:
  using Change = CachedLoadState<NodesLoadResult>::Change;

  NodesLoadState(NodesLoadResult result, bool isFromCache, std::optional<platform::UtcTime> loadedAt = std::nullopt,
                 std::optional<QString> lastError = std::nullopt)
      : state_(std::move(result), isFromCache, loadedAt, std::move(lastError)) {}

  const NodesLoadResult& result() const { return state_.data(); }
  bool isFromCache() const { return state_.isFromCache(); }
  const std::optional<platform::UtcTime>& loadedAt() const { return state_.savedAt(); }
  const std::optional<QString>& lastError() const { return state_.lastError(); }

  // result and loadedAt carried over; the previous lastError never.
  NodesLoadState copyWith(Change change) const { return NodesLoadState(state_.copyWith(std::move(change))); }

  bool operator==(const NodesLoadState&) const = default;

 private:
  explicit NodesLoadState(CachedLoadState<NodesLoadResult> state) : state_(std::move(state)) {}

  CachedLoadState<NodesLoadResult> state_;
};

// Loads the line list once per build and keeps it fresh: the cached list at once, revalidated
// in the background; without a cache the fetch is awaited. The list is loaded signed in or out.
//
// Each fetch belongs to the session (session version and credential) it started in: when the
// session has changed by the time the fetch ends, its result is neither stored in
// "cache.nodes.v1" nor published.
class NodesLoadNotifier final : public platform::AsyncNotifier<NodesLoadState> {
 public:
  // lastError of a background refresh that failed while a list is shown.
  static constexpr char16_t kRefreshFailedText[] = u"网络异常，已显示上次节点列表";

  // Revalidates with the loaded state (none while loading or after a failed load).
  QCoro::Task<void> refresh();
  // Only when a state is held, loaded or kept while a reload runs.
  QCoro::Task<void> refreshSilently();

  // The session a fetch belongs to.
  struct Session {
    int version = 0;
    std::optional<QString> credential;
    bool operator==(const Session&) const = default;
  };

 protected:
  QCoro::Task<NodesLoadState> build() override;

 private:
  // A fetched list with the time it came and its cache text, made as soon as it came.
  struct Answer {
    NodesLoadResult result;
    platform::UtcTime savedAt{};
    platform::PreparedText cacheText;
  };
  struct Fetched {
    NodesLoadResult result;
    platform::UtcTime savedAt{};
    bool stored = false;  // false when the session changed before the result could be stored
  };

  QCoro::Task<Session> currentSession();
  // The list shown now (loaded, or kept while a reload runs).
  std::optional<NodesLoadResult> previousResult() const;
  // Publishes the previous state as revalidating, then fetches in the session it started in (the
  // current one when none is given) with `request` (a new one when none is given). Parameters by
  // value: the refresh runs on after its caller has returned.
  QCoro::Task<void> _refreshInBackground(std::optional<NodesLoadState> previous, std::optional<Session> started,
                                         std::optional<QCoro::Task<Answer>> request);
  // The line list `request` gives, stored unless the session changed before it could be.
  QCoro::Task<Fetched> _fetchLatestNodes(Session session, QCoro::Task<Answer> request);
  // The line-list request, started at once; the cache text is written when the list comes
  // (a large list's on a worker, beside a restart's read of the cached list).
  QCoro::Task<Answer> startRequest();
};

extern const platform::AsyncNotifierProvider<NodesLoadNotifier, NodesLoadState> nodesLoadProvider;

// The plain node list: the nodes of every value of nodesLoadProvider.
extern const platform::FutureProvider<QList<NodeInfo>> nodesProvider;

// The picker's catalogue while the line list holds a value (also one kept while it reloads);
// absent during the first load, after a failed first load, and for a legacy list.
extern const platform::Provider<std::optional<NodeCatalogV2>> nodeCatalogV2Provider;

}  // namespace brisvale
