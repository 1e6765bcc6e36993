#include "providers/nodes_load_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes_test_fixture.h"
#include "providers/nodes_load_codec.h"
#include "services/cache/cache_envelope.h"
#include "stored_line_fixtures.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

struct Case {
  const char* name;
  NodesLoadResult result;
};

// Lists beside the kept ones (stored_line_fixtures.h), too large to keep: the text is the
// compact text of its own tree, and it reads back to the list, at either kind of save time.
TEST(NodesLoadWriterTest, LargerListsAreWrittenInTheStoredFormAndReadBack) {
  const std::vector<Case> cases = {
      {"sample version 2", testing::sampleList()},
      {"generated 1000 lines", testing::listOfAnswer(devstack::generatedLinesAnswer(1000, 3))},
      {"generated lines, one entry point", testing::listOfAnswer(devstack::generatedLinesAnswer(37, 1))},
  };
  const platform::UtcTime savedAts[] = {testing::fixtureTime("2026-06-01T08:00:00.123456Z"),
                                        testing::fixtureTime("2026-06-01T08:00:00Z")};
  for (const Case& c : cases) {
    for (const platform::UtcTime savedAt : savedAts) {
      const std::string text = writeNodesLoadEnvelopeText(c.result, savedAt);
      const Json tree = parseJson(text);
      const std::string treeText = platform::dumpJson(tree);
      ASSERT_EQ(text.size(), treeText.size()) << c.name;
      EXPECT_TRUE(text == treeText) << c.name;
      const auto envelope = CacheEnvelope<NodesLoadResult>::fromJson(tree, decodeNodesLoadResult);
      ASSERT_TRUE(envelope) << c.name;
      EXPECT_EQ(envelope->savedAt(), savedAt) << c.name;
      EXPECT_TRUE(envelope->data() == c.result) << c.name;
    }
  }
}

TEST(NodesLoadWriterTest, TheGeneratedListCarriesChineseNames) {
  const NodesLoadResult result = testing::listOfAnswer(devstack::generatedLinesAnswer(8, 1));
  const std::string text = writeNodesLoadEnvelopeText(result, platform::UtcTime{});
  EXPECT_NE(text.find("东京"), std::string::npos);
}

// A stored text kept under data/, with the list it was written from and the list it reads as.
struct StoredList {
  const char* file;
  NodesLoadResult result;
  NodesLoadResult readBack;
};
void PrintTo(const StoredList& c, std::ostream* os) { *os << c.file; }

class StoredLists : public ::testing::TestWithParam<StoredList> {};

TEST_P(StoredLists, AreWrittenByteForByteAndReadBack) {
  const StoredList& c = GetParam();
  const platform::UtcTime savedAt = testing::fixtureTime("2026-06-01T08:00:00.123456Z");
  const std::string kept = testing::storedFixture(c.file);
  EXPECT_EQ(writeNodesLoadEnvelopeText(c.result, savedAt), kept);

  const auto envelope = CacheEnvelope<NodesLoadResult>::fromJson(tryDecodeJsonMapUtf8(kept), decodeNodesLoadResult);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->savedAt(), savedAt);
  EXPECT_EQ(envelope->data(), c.readBack);

  // The kept text is the compact text of its own tree, so each node's object in it is the
  // text of that tree's node: the node written alone.
  const Json tree = parseJson(kept);
  ASSERT_EQ(platform::dumpJson(tree), kept);
  ASSERT_EQ(tree["data"]["nodes"].size(), static_cast<std::size_t>(c.result.nodes.size()));
  for (qsizetype i = 0; i < c.result.nodes.size(); ++i) {
    EXPECT_EQ(testing::storedText(c.result.nodes[i]),
              platform::dumpJson(tree["data"]["nodes"][static_cast<std::size_t>(i)]))
        << "node " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, StoredLists,
                         ::testing::Values(StoredList{"nodes_version2.json", testing::fixtureVersion2List(),
                                                      testing::fixtureVersion2List()},
                                           StoredList{"nodes_legacy.json", testing::fixtureLegacyList(),
                                                      testing::fixtureLegacyListReadBack()},
                                           StoredList{"nodes_empty.json", {}, {}}),
                         [](const auto& info) { return testing::fixtureCaseName(info.param.file); });

}  // namespace
}  // namespace brisvale
