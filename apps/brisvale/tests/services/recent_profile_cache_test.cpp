/*
 * Checks that the last used profile is kept as one JSON text under a single preference key,
 * without the private and the pre-shared key. save() writes the profile's fields and appends the
 * time of fetching, loadRaw() gives the object back or nothing, and clear() removes the entry.
 * Most tests use a store in memory, where the exact text, the clock, damaged content and write
 * failures can be controlled. The last one goes from the simulator to a real file and searches its
 * bytes.
 */
#include "services/recent_profile_cache.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "api_test_support.h"
#include "mappers/profile_mapper.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/core/text.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/storage/json_file_preference_store.h"
#include "platform/storage/memory_preference_store.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;
using testing::run;

const QString kKey = QString::fromLatin1(RecentProfileCache::kStorageKey);

// Both secret fields are filled, so their absence from the stored text shows that they were
// removed. The answer names no keepalive; the 25 in the stored text comes in on the way through
// the mapper.
VpnProfile sampleProfile() {
  return ProfileMapper::fromResponse(ProfileResponse::fromJson(parseJson(R"({
    "version": "1", "device_id": "dev-1", "node_id": "hk-01", "name": "PC", "address": "10.66.0.2/32",
    "dns": ["10.66.0.1"], "allowed_ips": ["0.0.0.0/0"], "endpoint": "203.0.113.10:51820",
    "server_public_key": "SERVERKEY", "client_private_key": "PRIVATEKEY=", "client_public_key": "PUBLICKEY",
    "pre_shared_key": "PRESHARED=", "mtu": 1380})")));
}

// Returns the names in the object's own order, so comparing two results checks the order too.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(RecentProfileCacheTest, StoresTheProfileWithoutKeyMaterialInOrder) {
  platform::MemoryPreferenceStore store;
  RecentProfileCache cache(store);
  const platform::UtcTime at = *platform::parseIso(u"2026-06-26T08:00:00.123Z");
  run(cache.save(sampleProfile(), at));

  // The full text is compared on purpose: it fixes the order of the fields and shows that unset
  // values are written as null instead of being left out.
  EXPECT_EQ(store.getString(kKey),
            QStringLiteral(R"({"version":"1","device_id":"dev-1","node_id":"hk-01","address":"10.66.0.2/32",)"
                           R"("dns":["10.66.0.1"],"allowed_ips":["0.0.0.0/0"],"endpoint":"203.0.113.10:51820",)"
                           R"("server_public_key":"SERVERKEY","client_public_key":"PUBLICKEY",)"
                           R"("persistent_keepalive":25,"display_name":"PC","mtu":1380,"routing_mode":null,)"
                           R"("expiry_at":null,"dedicated_ip":null,"line_type":null,)"
                           R"("fetched_at":"2026-06-26T08:00:00.123Z"})"));
  const std::optional<Json> loaded = run(cache.loadRaw());
  ASSERT_TRUE(loaded);
  // Derived from the profile itself, so a field added to toJson() but not to the cache fails here.
  // Only the two secrets may be missing, and only fetched_at may be added, at the end.
  std::vector<std::string> expected = keysOf(sampleProfile().toJson());
  std::erase(expected, "client_private_key");
  std::erase(expected, "pre_shared_key");
  expected.push_back("fetched_at");
  EXPECT_EQ(keysOf(*loaded), expected);

  // Microseconds appear only when there are some.
  run(cache.save(sampleProfile(), at + std::chrono::microseconds(456)));
  // 123 milliseconds and 456 microseconds give six digits, .123456, where the first save wrote
  // three. It also shows that a second save replaces the first.
  EXPECT_EQ((*run(cache.loadRaw()))["fetched_at"], "2026-06-26T08:00:00.123456Z");

  run(cache.clear());
  // The key itself has to go; an empty text left behind would load as nothing as well and hide the
  // difference.
  EXPECT_FALSE(store.contains(kKey));
  EXPECT_FALSE(run(cache.loadRaw()).has_value());
}

TEST(RecentProfileCacheTest, SaveWithoutATimeTakesTheClock) {
  // A time the test chooses, so the stamp can be compared exactly.
  platform::VirtualScheduler clock(*platform::parseIso(u"2026-06-26T09:30:00Z"));
  platform::MemoryPreferenceStore store(Json::object(), clock);
  RecentProfileCache cache(store, clock);
  auto task = cache.save(sampleProfile());
  // The save has to be driven by the clock that the store was given.
  clock.run(task);
  // A whole second is still written with three digits, .000.
  EXPECT_TRUE(store.getString(kKey)->endsWith(QStringLiteral(R"("fetched_at":"2026-06-26T09:30:00.000Z"})")));
}

TEST(RecentProfileCacheTest, BadContentLoadsAsNothing) {
  // Each value is what the store holds under the key, next to whether it should load. "[1]" and
  // the quoted text are valid JSON but not objects, 42 is not even stored as text, and "{}" is a
  // valid, empty object.
  const std::pair<Json, bool> stored[] = {
      {Json(""), false},         {Json("[1]"), false}, {Json("not json"), false},
      {Json("\"text\""), false}, {Json(42), false},  // not a text
      {Json("{}"), true},
  };
  for (const auto& [value, present] : stored) {
    platform::MemoryPreferenceStore store(Json{{RecentProfileCache::kStorageKey, value}});
    RecentProfileCache cache(store);
    const std::optional<Json> loaded = run(cache.loadRaw());
    // Nothing is thrown for damaged content, so a caller sees it as if no profile had been kept.
    EXPECT_EQ(loaded.has_value(), present) << value.dump();
    if (loaded) {
      EXPECT_TRUE(loaded->empty());
    }
  }
  // Here the key does not exist at all, which gives the same result as unreadable content.
  platform::MemoryPreferenceStore empty;
  EXPECT_FALSE(run(RecentProfileCache(empty).loadRaw()).has_value());
}

TEST(RecentProfileCacheTest, AFailingStoreFailsTheSave) {
  platform::MemoryPreferenceStore store;
  store.setFailWrites(true);
  RecentProfileCache cache(store);
  // The error must reach the caller; otherwise a profile that was never stored would count as
  // saved.
  EXPECT_THROW(run(cache.save(sampleProfile(), platform::utcNow())), platform::PreferenceWriteError);
}

TEST(RecentProfileCacheTest, TheInstanceUsesTheProcessStore) {
  platform::MemoryPreferenceStore store;
  FixedPreferenceStoreSource source(store);
  // Puts the test's store in place of the process-wide one for the length of this test. It is
  // declared last, so it is taken down before the source and the store it refers to.
  const ScopedPreferenceStoreSource installed(source);
  ASSERT_EQ(&RecentProfileCache::instance(), &RecentProfileCache::instance());
  run(RecentProfileCache::instance().save(sampleProfile(), platform::utcNow()));
  EXPECT_TRUE(store.contains(kKey));
}

// The whole road: a profile from the simulator over HTTPS, mapped, kept in a real preference
// file; the file holds no key material afterwards.
TEST(RecentProfileCacheTest, TheFileOnDiskHoldsNoKeyMaterial) {
  devstack::BackendSimulator sim;
  platform::testing::failTestOnUnexpectedRequests(sim.server());
  testing::TestCredentials credentials(QStringLiteral("tok"));
  const auto api = testing::makeApi(sim, credentials);
  const ProfileResponse answer = run(api->fetchProfile("dev-1", "PC", "hk-01"));
  // The answer must really carry both secrets. Otherwise searching the file for them would prove
  // nothing.
  ASSERT_FALSE(answer.clientPrivateKey.isEmpty());
  ASSERT_TRUE(answer.preSharedKey && !answer.preSharedKey->isEmpty());
  const VpnProfile profile = ProfileMapper::fromResponse(answer);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QString::fromLatin1(platform::JsonFilePreferenceStore::kFileName));
  {
    // The store lives only in this block, so it is closed before the file is read.
    auto store = run(platform::JsonFilePreferenceStore::open(path));
    RecentProfileCache cache(*store);
    run(cache.save(profile, platform::utcNow()));
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // These two finds come first to show that the file holds this profile; an empty file would pass
  // the checks that follow.
  EXPECT_TRUE(bytes.contains(RecentProfileCache::kStorageKey));
  EXPECT_TRUE(bytes.contains(profile.serverPublicKey.toUtf8()));
  // Searches for the values here and for the field names below, so neither a secret under another
  // name nor an empty field under its own name goes unnoticed.
  EXPECT_FALSE(bytes.contains(profile.clientPrivateKey.toUtf8()));
  EXPECT_FALSE(bytes.contains(profile.preSharedKey->toUtf8()));
  EXPECT_FALSE(bytes.contains("client_private_key"));
  EXPECT_FALSE(bytes.contains("pre_shared_key"));

  // A store opened again reads the same object back.
  auto reopened = run(platform::JsonFilePreferenceStore::open(path));
  const std::optional<Json> loaded = run(RecentProfileCache(*reopened).loadRaw());
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)["node_id"], "hk-01");
  // The order of the fields survives the file, with the added time still last.
  EXPECT_EQ(keysOf(*loaded).back(), "fetched_at");
}

}  // namespace
}  // namespace brisvale
