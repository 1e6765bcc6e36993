#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "platform/async/worker_queue.h"
#include "services/cache/cache_envelope.h"
#include "services/cache/local_cache_store.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The line list stored under `key`, none when nothing readable is stored: the envelope
// decodeNodesLoadResult gives for the stored text. A large text is read by simdjson on the
// shared worker, then its nodes are built there and its lines (with their catalogue) on
// `linesQueue`, side by side; where simdjson cannot read it, the reference reader reads it on
// the shared worker.
QCoro::Task<std::optional<CacheEnvelope<NodesLoadResult>>> readCachedNodesLoad(const LocalCacheStore& cache,
                                                                               QString key,
                                                                               platform::WorkerQueue& linesQueue);

}  // namespace brisvale
