/*
 * Reads one stored line list by a route that depends on its size. A small text is decoded in
 * place; a large one is parsed on a worker, decoded as two halves on two queues and joined at the
 * end. Both halves read the same parsed document, whose values only point into it, so each piece
 * of work holds a share of it.
 */
#include "providers/nodes_cache_read.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/async/live_task.h"
#include "platform/async/off_thread.h"
#include "platform/core/simd_json.h"
#include "providers/nodes_load_codec.h"
#include "services/cache/simd_envelope.h"
#include "services/cache/simd_envelope_reader.h"

namespace brisvale {

namespace {

using Envelope = std::optional<CacheEnvelope<NodesLoadResult>>;
using Document = std::shared_ptr<const platform::SimdDocument>;

// Builds one part of the list from the "data" object of `document`, which it keeps alive.
template <typename Decode>
auto decodePart(Document document, platform::SimdValue data, Decode decode) {
  return [document = std::move(document), data, decode] { return decode(data); };
}

}  // namespace

QCoro::Task<Envelope> readCachedNodesLoad(const LocalCacheStore& cache, QString key,
                                          platform::WorkerQueue& linesQueue) {
  const std::shared_ptr<const std::string> text = co_await cache.readTextUtf8(std::move(key));
  // A null text takes this route too, so the code below may dereference it.
  if (!text || text->size() < LocalCacheStore::kLargeTextBytes) {
    co_return decodeEnvelopeWithSimdjson<NodesLoadResult>(text.get(), decodeNodesLoadResult, decodeNodesLoadResultSimd);
  }
  auto parse = [text]() -> Document {
    // simdjson may read beyond the end of its input, so it is told how much spare room follows the
    // text.
    std::optional<platform::SimdDocument> document =
        platform::SimdDocument::tryParse(*text, platform::spareCapacity(*text));
    return document ? std::make_shared<const platform::SimdDocument>(std::move(*document)) : nullptr;
  };
  Document document = co_await platform::runOffThread(std::move(parse));
  if (!document) {
    auto byReference = [text] {
      return LocalCacheStore::decodeEnvelope<NodesLoadResult>(text.get(), decodeNodesLoadResult, true);
    };
    co_return co_await platform::runOffThread(std::move(byReference));
  }
  const auto envelope = simdEnvelopeParts(document->root());
  if (!envelope) {
    // Freeing a large document takes time, so even this early exit leaves that to a worker.
    platform::releaseOffThread(std::move(document));
    co_return std::nullopt;
  }
  const auto [data, savedAt] = *envelope;
  auto nodesWork = decodePart(document, data, decodeNodesLoadNodesSimd);
  auto linesWork = decodePart(document, data, decodeNodesLoadLinesSimd);
  // Both parts run at once: tasks start when they are made.
  QCoro::Task<NodesLoadResult> nodes = platform::runOffThread(std::move(nodesWork));
  // On a queue of its own this part does not wait behind the nodes on the shared worker.
  QCoro::Task<NodesLoadResult> lines = platform::runOffThread(std::move(linesWork), linesQueue);
  // Both tasks are awaited before either error is looked at, so no part is still running when the
  // function returns.
  platform::Attempt<NodesLoadResult> nodesRead = co_await platform::attempt(std::move(nodes));
  platform::Attempt<NodesLoadResult> linesRead = co_await platform::attempt(std::move(lines));
  platform::releaseOffThread(std::move(document));  // the last holder: the parts' work is gone
  // A part that throws makes the stored text no list, as one decode that throws does.
  if (nodesRead.error || linesRead.error) co_return std::nullopt;
  co_return CacheEnvelope<NodesLoadResult>(joinNodesLoadParts(std::move(*nodesRead.value), std::move(*linesRead.value)),
                                           savedAt);
}

}  // namespace brisvale
