#pragma once

// A container whose line providers read the line list from a scripted NodeApi (or the backend
// simulator over HTTPS), the credential from in-memory protected storage and the caches from an
// in-memory preference store.

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "../services/account_api_test_support.h"
#include "account_provider_fixture.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/core/json_writer.h"
#include "platform/core/utc_time.h"
#include "platform/state/provider_container.h"
#include "platform/state/tests/state_test_support.h"
#include "platform/testing/wait_until.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_codec.h"
#include "providers/nodes_load_provider.h"
#include "providers/nodes_load_writer.h"
#include "services/api_providers.h"
#include "services/cache/local_cache_store.h"
#include "services/node_api.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale::testing {

// The stored form of a list (the envelope's "data") and of one node, as the cache writes them.
inline std::string storedText(const NodesLoadResult& result) {
  std::string out;
  platform::JsonWriter writer(out);
  writeNodesLoadResult(writer, result);
  return out;
}
inline std::string storedText(const NodeInfo& node) {
  std::string out;
  platform::JsonWriter writer(out);
  writeNodeInfo(writer, node);
  return out;
}

}  // namespace brisvale::testing

namespace brisvale {

// Failures show the stored form.
inline void PrintTo(const NodesLoadResult& result, std::ostream* os) { *os << testing::storedText(result); }
inline void PrintTo(const NodeInfo& node, std::ostream* os) { *os << testing::storedText(node); }

}  // namespace brisvale

namespace brisvale::testing {

using platform::testing::FakeService;
using When = FakeService<NodesLoadResult>::When;

// The line-list call, answered as each test scripts it.
class ScriptedNodeApi final : public NodeApi {
 public:
  ScriptedNodeApi() : NodeApi(nullptr) {}
  QCoro::Task<NodesLoadResult> loadNodesWithFallback() override { return answers.fetch(); }
  FakeService<NodesLoadResult> answers;
};

// A line list of the given node ids (legacy form), or of the simulator's sample lines.
inline NodesLoadResult legacyList(std::initializer_list<const char*> ids) {
  NodesLoadResult result;
  for (const char* id : ids) {
    NodeInfo node;
    node.id = QString::fromLatin1(id);
    node.name = node.id.toUpper();
    node.country = "HK";
    node.endpointIp = "203.0.113.10";
    result.nodes.append(node);
  }
  return result;
}
// The load result of a version-2 answer, as the client builds it.
inline NodesLoadResult listOfAnswer(const platform::Json& answer) {
  NodesLoadResult result;
  result.usedV2 = true;
  result.v2 = NodeLinesResponse::fromJson(answer);
  result.catalog = NodeCatalogV2::fromResponse(*result.v2);
  for (const NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  return result;
}
inline NodesLoadResult sampleList() {
  platform::Json answer = platform::Json::object();
  answer["api_version"] = 2;
  answer["generated_at"] = "2026-06-26T08:00:00Z";
  answer["lines"] = devstack::sampleLines();
  return listOfAnswer(answer);
}

class NodesFixture : public ::testing::Test {
 public:  // table cases reach into the fixture
  static constexpr char kSavedAt[] = "2026-06-01T08:00:00.123456Z";

  NodesFixture() { bind(container); }
  // A credential read still under way (a restarted container's, say) ends while the store it
  // resumes into lives.
  ~NodesFixture() override {
    platform::testing::waitUntil([this] { return credentials.secrets.operationsInFlight() == 0; },
                                 std::chrono::seconds(10));
  }

  // A container of this fixture's store, credential and line-list call (a restart is a new one).
  void bind(platform::ProviderContainer& c) {
    c.overrideWithValue(authTokenStoreProvider, &credentials.tokens);
    c.overrideWithValue(localCacheStoreProvider, &cache);
    c.overrideWithValue(nodeApiProvider, std::shared_ptr<NodeApi>(api));
  }

  void seedNodes(const NodesLoadResult& result) {
    seedText(CacheKeys::nodes, writeNodesLoadEnvelopeText(result, savedAt()));
  }
  void seed(const char* key, const platform::Json& data, const char* savedAt = kSavedAt) {
    platform::Json envelope = platform::Json::object();
    envelope["saved_at"] = savedAt;
    envelope["data"] = data;
    seedText(key, platform::dumpJson(envelope));
  }
  void seedText(const char* key, const std::string& text) {
    platform::waitForTask(credentials.preferences.setString(QString::fromLatin1(key), QString::fromStdString(text)));
  }
  // kSavedAt as a time.
  static platform::UtcTime savedAt() { return *platform::parseIso(QString::fromLatin1(kSavedAt)); }
  std::optional<QString> stored(const char* key) { return credentials.preferences.getString(QString::fromLatin1(key)); }
  // The stored envelope's "data" and "saved_at", or null.
  platform::Json storedEnvelope(const char* key) {
    const auto text = stored(key);
    return text ? platform::parseJson(text->toStdString()) : platform::Json();
  }

  // The account refresh after a sign-in or sign-out: the session version is raised and the line
  // providers reload.
  void accountRefresh() {
    container.notifier(authSessionVersionProvider).bump();
    container.invalidate(nodesLoadProvider);
    container.invalidate(nodesProvider);
  }

  // The providers' builds, background refreshes and stores: a test waits for them to end before
  // it asserts that a late answer changed nothing.
  platform::testing::SpawnedWork work;
  MemoryCredentials credentials;
  LocalCacheStore cache{credentials.source};
  std::shared_ptr<ScriptedNodeApi> api = std::make_shared<ScriptedNodeApi>();
  platform::ProviderContainer container;
};

// A preference store source whose first obtain waits until the test opens it.
class HeldSource final : public PreferenceStoreSource {
 public:
  explicit HeldSource(platform::PreferenceStore& store) : store_(store) {}
  QCoro::Task<platform::PreferenceStore*> obtain() override {
    if (!gate_.isOpen()) co_await gate_.wait();
    co_return &store_;
  }
  void open() { gate_.open(0); }

 private:
  platform::PreferenceStore& store_;
  platform::testing::Gate<int> gate_;
};

// A container of the fixture's credential and line-list call whose cache reads wait until the
// test opens the store.
struct HeldRestore {
  explicit HeldRestore(NodesFixture& test) : source(test.credentials.preferences) {
    container.overrideWithValue(authTokenStoreProvider, &test.credentials.tokens);
    container.overrideWithValue(localCacheStoreProvider, &cache);
    container.overrideWithValue(nodeApiProvider, std::shared_ptr<NodeApi>(test.api));
  }
  HeldSource source;
  LocalCacheStore cache{source};
  platform::ProviderContainer container;
};

}  // namespace brisvale::testing
