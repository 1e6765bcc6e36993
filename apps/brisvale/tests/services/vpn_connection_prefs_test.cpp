// The connection engine's small preferences and the local latency hook.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/async/wait_for.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "services/cache/preference_store_source.h"
#include "services/local_node_rtt_service.h"
#include "services/vpn_prompt_prefs.h"
#include "services/vpn_stable_session_prefs.h"

namespace brisvale {
namespace {

using platform::waitForTask;

// The members depend on each other in this order: the source refers to the store, and installed
// puts the source in force for the process. VpnStableSessionPrefs is handed the source directly,
// while the static functions of VpnPromptPrefs find it through the installed one.
class ConnectionPrefsTest : public ::testing::Test {
 protected:
  platform::MemoryPreferenceStore store;
  FixedPreferenceStoreSource source{store};
  ScopedPreferenceStoreSource installed{source};
};

TEST_F(ConnectionPrefsTest, StableProbeMarkIsWrittenAndRemoved) {
  VpnStableSessionPrefs prefs(source);
  waitForTask(prefs.clear());  // nothing there: succeeds and changes nothing
  EXPECT_TRUE(store.keys().isEmpty());

  waitForTask(prefs.markHadSuccessfulStableProbe());
  // Compares an optional, so a missing value fails as well as a false one.
  EXPECT_EQ(store.getBool("velmora_vpn_had_stable_probe_v1"), true);
  // Dumps the whole committed content, which shows that the mark was really written and that
  // nothing else was written with it.
  EXPECT_EQ(store.committedValues().dump(), R"({"velmora_vpn_had_stable_probe_v1":true})");

  waitForTask(prefs.clear());
  // The mark is removed, not set to false.
  EXPECT_FALSE(store.contains("velmora_vpn_had_stable_probe_v1"));
}

// Setting the mark and removing it are both writes, so both have to report a store that refuses
// them. The prompt flags pass the error on in the same way.
TEST_F(ConnectionPrefsTest, StoreFailuresReachTheCaller) {
  VpnStableSessionPrefs prefs(source);
  store.setFailWrites(true);
  EXPECT_THROW(waitForTask(prefs.markHadSuccessfulStableProbe()), platform::PreferenceWriteError);
  EXPECT_THROW(waitForTask(prefs.clear()), platform::PreferenceWriteError);
  EXPECT_THROW(waitForTask(VpnPromptPrefs::setVpnPermissionExplainerShown()), platform::PreferenceWriteError);
}

TEST_F(ConnectionPrefsTest, PromptFlagsAreFalseUntilSetAndIndependent) {
  // Ties the stored key to the pair of functions that read and set it. The key is spelled out
  // here, so renaming it in the code fails the test instead of silently forgetting what users have
  // already seen.
  struct Flag {
    const char* key;
    std::function<QCoro::Task<bool>()> read;
    std::function<QCoro::Task<void>()> set;
  };
  const std::vector<Flag> flags = {
      {"vpn_explainer_vpn_permission_v1", VpnPromptPrefs::hasShownVpnPermissionExplainer,
       VpnPromptPrefs::setVpnPermissionExplainerShown},
      {"vpn_explainer_notification_permission_v1", VpnPromptPrefs::hasShownNotificationPermissionExplainer,
       VpnPromptPrefs::setNotificationPermissionExplainerShown},
      {"vpn_banner_notification_denied_connected_v1", VpnPromptPrefs::hasShownNotificationDeniedConnectedBanner,
       VpnPromptPrefs::setNotificationDeniedConnectedBannerShown},
  };
  // A flag that was never stored reads as false and is not an error.
  for (const Flag& flag : flags) EXPECT_FALSE(waitForTask(flag.read())) << flag.key;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    waitForTask(flags[i].set());
    EXPECT_EQ(store.getBool(flags[i].key), true);
    for (std::size_t j = 0; j < flags.size(); ++j) {
      // The flags are set in order and stay set, so after step i exactly those up to i are true.
      // After setting the second one, for example, the first two read true and the third still
      // false. A shared or mixed-up key breaks this pattern.
      EXPECT_EQ(waitForTask(flags[j].read()), j <= i) << flags[j].key << " after setting " << flags[i].key;
    }
  }
}

// Counts the requests that reach the service.
class SpyRttService final : public LocalNodeRttService {
 public:
  // Not a coroutine itself: the call is recorded at once, before anyone awaits the task that the
  // real service returns.
  QCoro::Task<std::optional<int>> pingForNode(QString host, QString nodeId) override {
    calls.push_back({host, nodeId});
    return LocalNodeRttService::pingForNode(host, nodeId);
  }
  std::vector<std::pair<QString, QString>> calls;
};

// The provider stands between the caller and the service: it drops incomplete keys, trims the rest
// and keeps one entry per key. The measured value is empty in every case, so the spy's list is
// what tells the cases apart.
TEST(LocalNodeRttTest, OnlyCompleteKeysReachTheServiceAndNoneGivesAValue) {
  auto spy = std::make_shared<SpyRttService>();
  platform::ProviderContainer container;
  // Passed as a pointer to the base class to fit the provider's value type; the test keeps its own
  // pointer to look at the calls.
  container.overrideWithValue(localNodeRttServiceProvider, std::shared_ptr<LocalNodeRttService>(spy));

  // In each key one half is good and the other is missing or blank. Spaces and a tab count as
  // blank, so both halves are needed for a request.
  const std::vector<LocalNodeRttKey> incomplete = {
      {std::nullopt, QStringLiteral("hk-01")},
      {QStringLiteral("  "), QStringLiteral("hk-01")},
      {QStringLiteral("198.51.100.7"), std::nullopt},
      {QStringLiteral("198.51.100.7"), QStringLiteral("\t")},
  };
  for (const LocalNodeRttKey& key : incomplete) {
    EXPECT_EQ(waitForTask(container.future(localNodeRttProvider(key))), std::nullopt);
  }
  EXPECT_TRUE(spy->calls.empty());

  // Blanks around both halves are deliberate: the service must get them trimmed.
  const LocalNodeRttKey key{QStringLiteral(" 198.51.100.7 "), QStringLiteral(" hk-01")};
  EXPECT_EQ(waitForTask(container.future(localNodeRttProvider(key))), std::nullopt);
  // Stops the test if no call arrived, since the next line reads the first one.
  ASSERT_EQ(spy->calls.size(), 1u);
  EXPECT_EQ(spy->calls[0], (std::pair<QString, QString>{"198.51.100.7", "hk-01"}));
  // Equal keys are one entry: no second request.
  EXPECT_EQ(&localNodeRttProvider(key), &localNodeRttProvider(LocalNodeRttKey{key.host, key.nodeId}));
  EXPECT_EQ(waitForTask(container.future(localNodeRttProvider(key))), std::nullopt);
  // Still one call after the second read of the same key, so the first result was used again.
  EXPECT_EQ(spy->calls.size(), 1u);
}

TEST(LocalNodeRttTest, TheRealServiceNeverMeasures) {
  LocalNodeRttService service;
  // Even the local machine's own address gives no value.
  EXPECT_EQ(waitForTask(service.pingForNode("127.0.0.1", "n1")), std::nullopt);
}

}  // namespace
}  // namespace brisvale
