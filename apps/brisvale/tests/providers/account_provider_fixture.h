#pragma once

// A container whose account providers talk to an HTTPS server on 127.0.0.1, with the
// credential in in-memory protected storage and the caches in an in-memory preference store.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "../services/account_api_test_support.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/state/provider_container.h"
#include "platform/testing/wait_until.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "services/cache/local_cache_store.h"

namespace brisvale::testing {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds or `timeout` passes; true when it held.
inline bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  return platform::testing::waitUntil(done, timeout);
}

// Runs the event loop for `duration` (lets late answers arrive).
inline void spinFor(std::chrono::milliseconds duration) { platform::testing::runEventsFor(duration); }

class AccountProviderFixture : public ::testing::Test {
 protected:
  static constexpr char kDeviceId[] = "prod-windows-test-device";

  AccountProviderFixture() {
    platform::testing::failTestOnUnexpectedRequests(server);
    container.overrideWithValue(authTokenStoreProvider, &credentials.tokens);
    container.overrideWithValue(localCacheStoreProvider, &cache);
    container.overrideWithValue(backendEndpointProvider,
                                BackendEndpoint{server.origin(), server.clientConfiguration()});
    container.overrideWithValue(currentDeviceIdProvider, QString::fromLatin1(kDeviceId));
  }

  // Lets the work still under way (refreshes, cache writes) end while everything it uses lives.
  ~AccountProviderFixture() override { EXPECT_TRUE(work.waitUntilEnded()); }

  int sessionVersion() { return container.read(authSessionVersionProvider); }
  void bumpSession() { container.notifier(authSessionVersionProvider).bump(); }

  std::optional<QString> cacheText(const char* key) {
    return credentials.preferences.getString(QString::fromLatin1(key));
  }
  // Stores an envelope as the client writes it.
  void seedCache(const char* key, const platform::Json& data, const char* savedAt) {
    platform::Json envelope = platform::Json::object();
    envelope["saved_at"] = savedAt;
    envelope["data"] = data;
    platform::waitForTask(
        credentials.preferences.setString(QString::fromLatin1(key), platform::jsonToQString(envelope)));
  }

  // Every state a provider publishes from now on.
  template <typename P>
  struct Recorder {
    std::vector<typename P::State> states;
    platform::ProviderSubscription subscription;
  };
  template <typename P>
  std::unique_ptr<Recorder<P>> record(const P& provider) {
    auto recorder = std::make_unique<Recorder<P>>();
    recorder->subscription =
        container.listen(provider, [r = recorder.get()](const auto&, const auto& next) { r->states.push_back(next); });
    return recorder;
  }

  // The providers' builds and background refreshes: a test waits for them to end before it
  // asserts that a late answer changed nothing.
  platform::testing::SpawnedWork work;
  platform::testing::HttpsTestServer server;
  MemoryCredentials credentials;
  LocalCacheStore cache{credentials.source};
  platform::ProviderContainer container;
};

}  // namespace brisvale::testing
