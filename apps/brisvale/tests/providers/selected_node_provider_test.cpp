// The selected line: restored from its cache at start, the default chosen when there is none,
// kept in step with every line list (an unavailable line replaced by the default, with a
// notice), and each choice stored.

#include "providers/selected_node_provider.h"

#include <gtest/gtest.h>

#include <vector>

#include "nodes_test_fixture.h"
#include "platform/core/lenient.h"
#include "stored_line_fixtures.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using testing::HeldRestore;
using testing::HeldSource;
using testing::legacyList;
using testing::sampleList;
using testing::spinUntil;
using testing::When;

const QString kNotice = QStringLiteral("上次节点暂不可用，已为你切换到推荐节点");

NodeInfo nodeOf(const NodesLoadResult& list, const char* id) { return *findNodeInLoad(list, QString::fromLatin1(id)); }

class SelectedNodeTest : public testing::NodesFixture {
 protected:
  std::optional<NodeInfo> selected() { return container.read(selectedNodeProvider); }
  std::optional<QString> notice() { return container.read(selectedNodeNoticeProvider); }
  // The line list arrives (its first load, answered now).
  void listArrives(const NodesLoadResult& list) {
    api->answers.answer(list);
    (void)selected();
    listLoaded();
  }
  // The first load, answered already, has ended, and so has what it started (the reconcile's
  // store, the restore).
  void listLoaded() {
    ASSERT_TRUE(spinUntil([&] { return container.read(nodesLoadProvider).loadedValue().has_value(); }));
    ASSERT_TRUE(work.waitUntilEnded());
  }
  void storeSelection(const NodeInfo& node) {
    seedText(CacheKeys::selectedNode, writeSelectedNodeEnvelopeText({node.id, node}, savedAt()));
  }
  std::optional<SelectedNodeCacheEntry> storedSelection() {
    const platform::Json envelope = storedEnvelope(CacheKeys::selectedNode);
    if (!envelope.is_object()) return std::nullopt;
    return decodeSelectedNodeCacheEntry(envelope["data"]);
  }
};

TEST_F(SelectedNodeTest, AFirstStartChoosesTheDefaultWithoutStoringIt) {
  const NodesLoadResult list = sampleList();
  api->answers.answer(list);  // the first read starts the request at once
  EXPECT_EQ(selected(), std::nullopt);
  listLoaded();
  EXPECT_EQ(selected(), NodeInfo::pickDefault(list.nodes));
  EXPECT_EQ(selected()->id, "hk-01");
  EXPECT_FALSE(stored(CacheKeys::selectedNode));
  EXPECT_EQ(notice(), std::nullopt);

  // The next start chooses again.
  platform::ProviderContainer restarted;
  bind(restarted);
  api->answers.answer(list);
  (void)restarted.read(selectedNodeProvider);
  ASSERT_TRUE(spinUntil([&] { return restarted.read(selectedNodeProvider).has_value(); }));
  EXPECT_EQ(restarted.read(selectedNodeProvider)->id, "hk-01");
}

TEST_F(SelectedNodeTest, APickedLineIsStoredAndRestoredBeforeAnyList) {
  const NodesLoadResult list = sampleList();
  listArrives(list);
  const NodeInfo tokyo = nodeOf(list, "jp-01");
  container.notifier(selectedNodeProvider).setNode(tokyo, container.read(nodeCatalogV2Provider));
  EXPECT_EQ(selected(), tokyo);
  ASSERT_TRUE(spinUntil([&] { return storedSelection().has_value(); }));
  EXPECT_EQ(storedSelection(), (SelectedNodeCacheEntry{"jp-01", tokyo}));
  EXPECT_EQ(platform::dumpJson(storedEnvelope(CacheKeys::selectedNode)["data"]).substr(0, 30),
            R"({"node_id":"jp-01","snapshot":)");

  platform::ProviderContainer restarted;
  bind(restarted);
  api->answers.answer(list, When::held);
  (void)restarted.read(selectedNodeProvider);
  ASSERT_TRUE(spinUntil([&] { return restarted.read(selectedNodeProvider).has_value(); }));
  EXPECT_EQ(restarted.read(selectedNodeProvider), tokyo);  // before the list has come
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 2; }));
  api->answers.release();
  ASSERT_TRUE(work.waitUntilEnded());  // the list has come and been reconciled with
  EXPECT_EQ(restarted.read(selectedNodeProvider), tokyo);
}

// A restored selection against the first list.
struct ReconcileCase {
  const char* name;
  NodeInfo restored;
  NodesLoadResult list;
  std::optional<NodeInfo> expected;  // absent: the restored object stays
  bool storedAgain;
  bool notice;
};
void PrintTo(const ReconcileCase& c, std::ostream* os) { *os << c.name; }

class SelectedNodeReconcile : public SelectedNodeTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(SelectedNodeReconcile, RestoredLineAgainstTheFirstList) {
  const ReconcileCase& c = GetParam();
  storeSelection(c.restored);
  const auto before = stored(CacheKeys::selectedNode);
  listArrives(c.list);
  EXPECT_EQ(selected(), c.expected.value_or(c.restored));
  if (c.storedAgain) {
    ASSERT_TRUE(spinUntil([&] { return stored(CacheKeys::selectedNode) != before; }));
    EXPECT_EQ(storedSelection()->node, *c.expected);
  } else {
    EXPECT_EQ(stored(CacheKeys::selectedNode), before);  // listArrives waited for any store to end
  }
  EXPECT_EQ(notice(), c.notice ? std::optional<QString>(kNotice) : std::nullopt);
}

ReconcileCase sameLineWithOtherFields() {
  const NodesLoadResult list = sampleList();
  NodeInfo restored = nodeOf(list, "jp-01");
  restored.clientNotice = QStringLiteral("旧的提示");  // differs, but id, name and label match
  return {"same_id_name_label", restored, list, std::nullopt, false, false};
}
ReconcileCase renamed() {
  const NodesLoadResult list = sampleList();
  NodeInfo restored = nodeOf(list, "jp-01");
  restored.name = QStringLiteral("东京 旧名");
  return {"renamed", restored, list, nodeOf(list, "jp-01"), true, false};
}
ReconcileCase missing() {
  const NodesLoadResult list = sampleList();
  NodeInfo restored = nodeOf(list, "jp-01");
  restored.id = "gone-01";
  return {"missing", restored, list, nodeOf(list, "hk-01"), true, true};
}
ReconcileCase legacyMaintenance() {
  NodesLoadResult list = legacyList({"a-01", "hk-01"});
  list.nodes[0].isMaintenance = true;
  return {"legacy_maintenance", list.nodes[0], list, list.nodes[1], true, true};
}
ReconcileCase notSelectable() {
  const NodesLoadResult list = sampleList();
  return {"entry_not_selectable", nodeOf(list, "de-01"), list, nodeOf(list, "hk-01"), true, true};
}
ReconcileCase defaultIsTheLineItself() {
  // The only node is in maintenance, so the default is that same line: nothing is switched, and
  // the user is not told otherwise. As for a line still listed, the same id, name and label keep
  // the selection as it is.
  NodesLoadResult list = legacyList({"hk-01"});
  list.nodes[0].isMaintenance = true;
  NodeInfo restored = list.nodes[0];
  restored.isMaintenance.reset();
  return {"default_is_the_line_itself", restored, list, std::nullopt, false, false};
}

INSTANTIATE_TEST_SUITE_P(Table, SelectedNodeReconcile,
                         ::testing::Values(sameLineWithOtherFields(), renamed(), missing(), legacyMaintenance(),
                                           notSelectable(), defaultIsTheLineItself()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectedNodeTest, TheUnchangedDefaultOfAnUnavailableLineGivesNoNoticeOnLaterLists) {
  NodesLoadResult list = legacyList({"hk-01"});
  list.nodes[0].isMaintenance = true;
  storeSelection(list.nodes[0]);
  listArrives(list);
  for (int i = 0; i < 2; ++i) {
    api->answers.answer(list);
    platform::waitForTask(container.notifier(nodesLoadProvider).refresh());
  }
  EXPECT_EQ(notice(), std::nullopt);
  EXPECT_EQ(selected(), list.nodes[0]);
}

TEST_F(SelectedNodeTest, AListThatComesWhileTheRestoreReadsWaitsForIt) {
  HeldRestore restore(*this);
  HeldSource& held = restore.source;
  platform::ProviderContainer& c = restore.container;
  const NodesLoadResult list = sampleList();
  storeSelection(nodeOf(list, "de-01"));  // unavailable in the list
  api->answers.answer(legacyList({"x-01"}), When::now);

  (void)c.read(selectedNodeProvider);
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 1; }));  // the list has come
  EXPECT_EQ(c.read(selectedNodeProvider), std::nullopt);
  EXPECT_FALSE(c.read(nodesLoadProvider).hasValue());  // its cache read waits as well

  held.open();
  ASSERT_TRUE(spinUntil([&] { return c.read(nodesLoadProvider).loadedValue().has_value(); }));
  ASSERT_TRUE(work.waitUntilEnded());
  // The restore ended first, then the one reconcile with the latest list.
  EXPECT_EQ(c.read(selectedNodeProvider)->id, "x-01");
  EXPECT_EQ(c.read(selectedNodeNoticeProvider), kNotice);
}

TEST_F(SelectedNodeTest, ALinePickedWhileTheRestoreReadsIsNotOverwrittenByIt) {
  HeldRestore restore(*this);
  HeldSource& held = restore.source;
  platform::ProviderContainer& c = restore.container;
  const NodesLoadResult list = sampleList();
  storeSelection(nodeOf(list, "us-01"));
  api->answers.answer(list);

  (void)c.read(selectedNodeProvider);
  c.notifier(selectedNodeProvider).setNode(nodeOf(list, "jp-01"), list.catalog);
  held.open();
  ASSERT_TRUE(spinUntil([&] { return c.read(nodesLoadProvider).loadedValue().has_value(); }));
  ASSERT_TRUE(work.waitUntilEnded());  // the restore and the reconcile have ended
  EXPECT_EQ(c.read(selectedNodeProvider)->id, "jp-01");
  EXPECT_EQ(c.read(selectedNodeNoticeProvider), std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return storedSelection() && storedSelection()->nodeId == "jp-01"; }));
}

TEST_F(SelectedNodeTest, AnEmptyListChangesNothing) {
  const NodesLoadResult list = sampleList();
  storeSelection(nodeOf(list, "us-01"));
  listArrives(NodesLoadResult{});
  EXPECT_EQ(selected(), nodeOf(list, "us-01"));
  EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(SelectedNodeTest, AFailedWriteKeepsTheSelectionAndTheStoredEntry) {
  const NodesLoadResult list = sampleList();
  storeSelection(nodeOf(list, "us-01"));
  listArrives(list);
  const auto before = stored(CacheKeys::selectedNode);
  credentials.preferences.setFailWrites(true);
  container.notifier(selectedNodeProvider).setNode(nodeOf(list, "jp-01"), list.catalog);
  ASSERT_TRUE(work.waitUntilEnded());  // the store has failed
  EXPECT_EQ(selected()->id, "jp-01");
  credentials.preferences.setFailWrites(false);
  // The store's in-memory view kept the change; what was durable before is the old entry.
  EXPECT_NE(credentials.preferences.committedValues().dump().find("us-01"), std::string::npos);
}

TEST_F(SelectedNodeTest, StoredEntriesAreReadLeniently) {
  const NodeInfo node = nodeOf(sampleList(), "jp-01");
  platform::Json noSnapshot = platform::Json::object();
  noSnapshot["node_id"] = "jp-01";
  noSnapshot["snapshot"] = "jp-01";
  EXPECT_THROW(decodeSelectedNodeCacheEntry(noSnapshot), platform::JsonTypeError);

  platform::Json noId = platform::Json::object();
  noId["snapshot"] = platform::parseJson(testing::storedText(node));
  EXPECT_EQ(decodeSelectedNodeCacheEntry(noId), (SelectedNodeCacheEntry{"jp-01", node}));

  // Such an entry reads as no selection: the default is chosen and not stored.
  seed(CacheKeys::selectedNode, noSnapshot);
  listArrives(sampleList());
  EXPECT_EQ(selected()->id, "hk-01");
}

// A stored entry kept under data/, with the node it was written from and the node it reads as.
struct StoredSelection {
  const char* file;
  NodeInfo node;
  NodeInfo readBack;
};
void PrintTo(const StoredSelection& c, std::ostream* os) { *os << c.file; }

// `text` with the save time of `other` (both envelopes written by the client).
std::string withSavedAtOf(const std::string& text, const std::string& other) {
  const std::size_t data = text.find(R"(,"data":)");
  const std::size_t otherData = other.find(R"(,"data":)");
  if (data == std::string::npos || otherData == std::string::npos) return text;
  return other.substr(0, otherData) + text.substr(data);
}

class StoredSelections : public SelectedNodeTest, public ::testing::WithParamInterface<StoredSelection> {};

TEST_P(StoredSelections, AreStoredByteForByteAndReadBack) {
  const StoredSelection& c = GetParam();
  const std::string kept = testing::storedFixture(c.file);
  const auto envelope =
      CacheEnvelope<SelectedNodeCacheEntry>::fromJson(tryDecodeJsonMapUtf8(kept), decodeSelectedNodeCacheEntry);
  ASSERT_TRUE(envelope);
  const platform::UtcTime savedAt = testing::fixtureTime("2026-06-01T08:00:00Z");
  EXPECT_EQ(envelope->savedAt(), savedAt);
  EXPECT_EQ(envelope->data(), (SelectedNodeCacheEntry{c.readBack.id, c.readBack}));
  EXPECT_EQ(writeSelectedNodeEnvelopeText({c.node.id, c.node}, savedAt), kept);

  // The whole stored value as the notifier stores a pick, but for its save time.
  listArrives(legacyList({"x-01"}));
  container.notifier(selectedNodeProvider).setNode(c.node, std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return stored(CacheKeys::selectedNode).has_value(); }));
  const std::string text = stored(CacheKeys::selectedNode)->toStdString();
  ASSERT_EQ(text.rfind(R"({"saved_at":")", 0), 0U) << text;
  EXPECT_EQ(withSavedAtOf(text, kept), kept);
}

INSTANTIATE_TEST_SUITE_P(Kept, StoredSelections,
                         ::testing::Values(StoredSelection{"selected_node_version2.json",
                                                           testing::fixtureVersion2Node(),
                                                           testing::fixtureVersion2Node()},
                                           StoredSelection{"selected_node_legacy.json", testing::fixtureLegacyNode(),
                                                           testing::fixtureLegacyNodeReadBack()}),
                         [](const auto& info) { return testing::fixtureCaseName(info.param.file); });

TEST_F(SelectedNodeTest, NoticeShowAndClear) {
  auto& notices = container.notifier(selectedNodeNoticeProvider);
  EXPECT_EQ(notices.show(), kNotice);
  EXPECT_EQ(notice(), kNotice);
  notices.clear();
  EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(SelectedNodeTest, AfterSignOutOnlyTheNewSessionsListReconcilesTheSelection) {
  credentials.signIn(QStringLiteral("tok-alice"));
  const NodesLoadResult list = sampleList();
  listArrives(list);
  container.notifier(selectedNodeProvider).setNode(nodeOf(list, "jp-01"), list.catalog);
  ASSERT_TRUE(spinUntil([&] { return storedSelection().has_value(); }));

  // A revalidation of alice's session is under way when she signs out.
  NodesLoadResult aliceOnly = legacyList({"alice-01"});
  api->answers.answer(aliceOnly, When::held);
  auto late = container.notifier(nodesLoadProvider).refresh();
  credentials.signOut();
  platform::waitForTask(cache.remove(QString::fromLatin1(CacheKeys::nodes)));
  platform::waitForTask(cache.remove(QString::fromLatin1(CacheKeys::selectedNode)));
  NodesLoadResult publicList = sampleList();
  publicList.nodes.removeIf([](const NodeInfo& n) { return n.id == "jp-01"; });
  publicList.catalog.reset();
  publicList.v2.reset();
  api->answers.answer(publicList, When::held);
  accountRefresh();
  ASSERT_TRUE(spinUntil([&] { return api->answers.calls() == 3; }));

  api->answers.release();  // alice's late list: dropped, no reconcile against it
  platform::waitForTask(std::move(late));
  // What the late list's end queued has run, and only the reload waits: no store was started.
  ASSERT_TRUE(work.waitUntilOnly(1));
  EXPECT_EQ(selected()->id, "jp-01");
  EXPECT_FALSE(stored(CacheKeys::selectedNode));

  api->answers.release();  // the signed-out list: jp-01 is gone, the default replaces it
  ASSERT_TRUE(spinUntil([&] { return selected()->id == "hk-01"; }));
  EXPECT_EQ(notice(), kNotice);
  ASSERT_TRUE(spinUntil([&] { return storedSelection().has_value(); }));
  EXPECT_EQ(storedSelection()->nodeId, "hk-01");
}

}  // namespace
}  // namespace brisvale
