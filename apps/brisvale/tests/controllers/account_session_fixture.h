#pragma once

// The account session end to end: a container whose account providers and actions talk to the
// backend simulator over HTTPS on 127.0.0.1, with the preference file and the diagnostic files
// in a temporary folder and the credential in in-memory protected storage. Every write to
// either store is recorded in one log, in order.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "controllers/auth_actions.h"
#include "diagnostics/diagnostic_events.h"
#include "diagnostics/diagnostic_persistence.h"
#include "diagnostics/diagnostic_ring_log.h"
#include "platform/async/testing/spawned_work.h"
#include "platform/async/wait_for.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_secret_store.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/device_identity_service.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "services/recent_profile_cache.h"
#include "services/vpn_stable_session_prefs.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace brisvale::testing {

// Forwards to a preference store and logs every change: "set <key>", "remove <key>".
class RecordingPreferenceStore final : public platform::PreferenceStore {
 public:
  RecordingPreferenceStore(platform::PreferenceStore& inner, QStringList& log) : inner_(inner), log_(log) {}

  std::optional<QString> getString(const QString& key) const override { return inner_.getString(key); }
  std::optional<bool> getBool(const QString& key) const override { return inner_.getBool(key); }
  std::optional<qint64> getInt(const QString& key) const override { return inner_.getInt(key); }
  std::optional<double> getDouble(const QString& key) const override { return inner_.getDouble(key); }
  std::optional<QStringList> getStringList(const QString& key) const override { return inner_.getStringList(key); }
  bool contains(const QString& key) const override { return inner_.contains(key); }
  QStringList keys() const override { return inner_.keys(); }

  QCoro::Task<void> setString(QString key, QString value) override {
    log_.append(QStringLiteral("set ") + key);
    return inner_.setString(std::move(key), std::move(value));
  }
  QCoro::Task<void> setBool(QString key, bool value) override {
    log_.append(QStringLiteral("set ") + key);
    return inner_.setBool(std::move(key), value);
  }
  QCoro::Task<void> setInt(QString key, qint64 value) override {
    log_.append(QStringLiteral("set ") + key);
    return inner_.setInt(std::move(key), value);
  }
  QCoro::Task<void> setDouble(QString key, double value) override {
    log_.append(QStringLiteral("set ") + key);
    return inner_.setDouble(std::move(key), value);
  }
  QCoro::Task<void> setStringList(QString key, QStringList value) override {
    log_.append(QStringLiteral("set ") + key);
    return inner_.setStringList(std::move(key), std::move(value));
  }
  QCoro::Task<void> remove(QString key) override {
    log_.append(QStringLiteral("remove ") + key);
    return inner_.remove(std::move(key));
  }

 private:
  platform::PreferenceStore& inner_;
  QStringList& log_;
};

// The preference file in a folder, seen through a RecordingPreferenceStore.
class RecordingPreferenceSource final : public PreferenceStoreSource {
 public:
  RecordingPreferenceSource(const QString& filePath, QStringList& log)
      : file_([filePath] { return filePath; }), log_(log) {}

  QCoro::Task<platform::PreferenceStore*> obtain() override {
    if (!recording_) {
      platform::PreferenceStore* inner = co_await file_.obtain();
      recording_ = std::make_unique<RecordingPreferenceStore>(*inner, log_);
    }
    co_return recording_.get();
  }
  FilePreferenceStoreSource& file() { return file_; }

 private:
  FilePreferenceStoreSource file_;
  QStringList& log_;
  std::unique_ptr<RecordingPreferenceStore> recording_;
};

// Forwards to protected storage in memory and logs "secret write <name>", "secret remove <name>".
class RecordingSecretStore final : public platform::SecretStore {
 public:
  explicit RecordingSecretStore(QStringList& log) : log_(log) {}
  QCoro::Task<std::optional<QString>> read(QString name) override { return inner.read(std::move(name)); }
  QCoro::Task<void> write(QString name, QString value) override {
    log_.append(QStringLiteral("secret write ") + name);
    return inner.write(std::move(name), std::move(value));
  }
  QCoro::Task<void> remove(QString name) override {
    log_.append(QStringLiteral("secret remove ") + name);
    return inner.remove(std::move(name));
  }
  platform::MemorySecretStore inner;

 private:
  QStringList& log_;
};

class AccountSessionFixture : public ::testing::Test {
 protected:
  static constexpr char kDeviceUuid[] = "0f8fad5b-d9cb-469f-a165-70867728950e";

  AccountSessionFixture() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    account = &sim.addArea(std::make_unique<devstack::AccountArea>());
    platform::waitForTask(identity.init());
    platform::waitForTask(diagnostics.init());
    container.overrideWithValue(authTokenStoreProvider, &tokens);
    container.overrideWithValue(localCacheStoreProvider, &cache);
    container.overrideWithValue(backendEndpointProvider, BackendEndpoint{sim.origin(), sim.clientConfiguration()});
    container.overrideWithValue(deviceIdentityServiceProvider, &identity);
    container.overrideWithValue(
        sessionDataWipeProvider,
        std::make_shared<SessionDataWipe>(recentProfile, cache, stableSession, preferences, diagnostics));
  }

  // Lets the work still under way (refreshes, cache writes) end while everything it uses lives.
  ~AccountSessionFixture() override { EXPECT_TRUE(work.waitUntilEnded()); }

  AuthActions& actions() { return *container.read(authActionsProvider); }
  int sessionVersion() { return container.read(authSessionVersionProvider); }
  std::optional<QString> storedCredential() const {
    return secrets.inner.stored(QString::fromLatin1(AuthTokenStore::kCredentialName));
  }
  platform::PreferenceStore& store() { return *platform::waitForTask(preferences.obtain()); }
  // The preference file as written on disk (after every pending write).
  QByteArray preferenceFile() {
    platform::waitForTask(store().setString(QStringLiteral("flush"), QStringLiteral("x")));
    QFile file(dir.filePath(QStringLiteral("preferences.json")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void signInAlice() {
    platform::waitForTask(actions().login(QString::fromLatin1(devstack::AccountArea::kAliceEmail),
                                          QString::fromLatin1(devstack::AccountArea::kAlicePassword)));
  }

  // What the actions and providers start in the background (the refreshes after a sign-in,
  // their cache writes, rebuilds): tests wait for it before they count requests or log entries.
  platform::testing::SpawnedWork work;
  QTemporaryDir dir;
  QStringList log;  // every store change, in order
  devstack::BackendSimulator sim;
  devstack::AccountArea* account = nullptr;
  RecordingSecretStore secrets{log};
  RecordingPreferenceSource preferences{dir.filePath(QStringLiteral("preferences.json")), log};
  AuthTokenStore tokens{secrets, preferences};
  LocalCacheStore cache{preferences};
  RecentProfileCache recentProfile{preferences};
  VpnStableSessionPrefs stableSession{preferences};
  DeviceIdentityService identity{preferences, [] { return QString::fromLatin1(kDeviceUuid); }};
  DiagnosticPersistence diagnostics{DiagnosticRingLog::instance(), DiagnosticEvents::instance(),
                                    [this] { return dir.path(); }};
  platform::ProviderContainer container;
};

}  // namespace brisvale::testing
