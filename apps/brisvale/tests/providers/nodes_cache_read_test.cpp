// The stored line list as the line-list provider reads it at start: small texts inline, large
// ones parsed on a worker and built in two parts on two workers, texts simdjson refuses by the
// reference reader; always the envelope the reference reader gives.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

#include "nodes_test_fixture.h"
#include "platform/async/wait_for.h"
#include "platform/async/worker_queue.h"
#include "platform/core/simd_json.h"
#include "platform/storage/memory_preference_store.h"
#include "providers/nodes_cache_read.h"
#include "providers/nodes_load_writer.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale {
namespace {

using namespace brisvale::testing;
using Envelope = std::optional<CacheEnvelope<NodesLoadResult>>;

const platform::UtcTime kSavedAt = *platform::parseIso(QStringLiteral("2026-06-01T08:00:00.123456Z"));
const QString kKey = QString::fromLatin1(CacheKeys::nodes);

std::string generatedText(int lines) {
  return writeNodesLoadEnvelopeText(listOfAnswer(devstack::generatedLinesAnswer(lines, 2)), kSavedAt);
}

// A large text with `value` in place of the first node's port.
std::string withFirstPort(const std::string& value) {
  std::string text = generatedText(200);
  const std::string port = "\"wg_port\":51820";
  const std::size_t at = text.find(port);
  return text.replace(at, port.size(), "\"wg_port\":" + value);
}

struct Case {
  const char* name;
  std::function<std::optional<std::string>()> text;
  bool listed;  // the reference reader gives a list
};

class NodesCacheRead : public ::testing::TestWithParam<Case> {
 protected:
  platform::MemoryPreferenceStore preferences;
  FixedPreferenceStoreSource source{preferences};
  LocalCacheStore cache{source};
  platform::WorkerQueue linesQueue;
};

TEST_P(NodesCacheRead, GivesTheReferenceReadersEnvelope) {
  const std::optional<std::string> text = GetParam().text();
  if (text) {
    ASSERT_EQ(text->size() >= LocalCacheStore::kLargeTextBytes, GetParam().name != std::string("small"));
    platform::waitForTask(cache.writeTextUtf8(kKey, *text));
  }
  const Envelope reference = CacheEnvelope<NodesLoadResult>::fromJson(text ? tryDecodeJsonMapUtf8(*text) : std::nullopt,
                                                                      decodeNodesLoadResult);
  ASSERT_EQ(reference.has_value(), GetParam().listed);

  const Envelope read = platform::waitForTask(readCachedNodesLoad(cache, kKey, linesQueue));
  ASSERT_EQ(read.has_value(), reference.has_value());
  if (!reference) return;
  EXPECT_EQ(read->savedAt(), reference->savedAt());
  EXPECT_EQ(read->data(), reference->data());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NodesCacheRead,
    ::testing::Values(Case{"nothing_stored", [] { return std::nullopt; }, false},
                      Case{"small", [] { return writeNodesLoadEnvelopeText(sampleList(), kSavedAt); }, true},
                      Case{"large", [] { return generatedText(200); }, true},
                      // simdjson refuses integers beyond 64 bits: the reference reader reads the text instead.
                      Case{"large_beyond_simdjson", [] { return withFirstPort("18446744073709551617"); }, true},
                      // A stored node's flag of the wrong type makes the whole text no list, in either part.
                      Case{"large_wrong_flag_type",
                           [] {
                             std::string text = generatedText(200);
                             const std::string flag = "\"is_recommended\":null";
                             return text.replace(text.find(flag), flag.size(), "\"is_recommended\":\"yes\"");
                           },
                           false},
                      Case{"large_not_an_envelope", [] { return "[" + std::string(70 * 1024, ' ') + "1]"; }, false},
                      Case{"large_damaged", [] { return generatedText(200).substr(0, 100 * 1024); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's large text keeps room for simdjson's padding through the store's open, so the
// stored list is parsed where it lies.
TEST(NodesCacheReadFromFile, ALargeListReopenedFromTheFileIsReadInPlace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto path = [&dir] { return dir.filePath(QStringLiteral("preferences.json")); };
  const std::string text = generatedText(200);
  {
    FilePreferenceStoreSource source(path);
    platform::waitForTask(LocalCacheStore(source).writeTextUtf8(kKey, text));
  }
  FilePreferenceStoreSource source(path);
  const LocalCacheStore cache(source);
  const std::shared_ptr<const std::string> stored = platform::waitForTask(cache.readTextUtf8(kKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, text);
  EXPECT_GE(platform::spareCapacity(*stored), platform::SimdDocument::kPadding);

  platform::WorkerQueue linesQueue;
  const Envelope read = platform::waitForTask(readCachedNodesLoad(cache, kKey, linesQueue));
  const Envelope reference =
      CacheEnvelope<NodesLoadResult>::fromJson(tryDecodeJsonMapUtf8(text), decodeNodesLoadResult);
  ASSERT_TRUE(read && reference);
  EXPECT_EQ(read->data(), reference->data());
}

}  // namespace
}  // namespace brisvale
