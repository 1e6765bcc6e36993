/*
 * Exercises the service that supplies the device identifier, from a preference store through a
 * source to init() and then deviceId(). Stores in memory cover the choice between a kept, a
 * migrated and a new identifier, and a store on disk covers a restart. init() has to finish before
 * the identifier is read, and a failed init() leaves the service as unready as it was before.
 */
#include "services/cache/device_identity_service.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "platform/async/wait_for.h"
#include "platform/storage/memory_preference_store.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::MemoryPreferenceStore;
using platform::waitForTask;

const QString kV2 = QStringLiteral("vpn_device_id_v2");
const QString kLegacy = QStringLiteral("device_id");

TEST(DeviceIdentityService, LoadsMigratesOrMakesTheIdentifier) {
  struct Case {
    const char* name;
    Json stored;
    std::optional<QString> expected;  // none: a new identifier
    // Commits expected during init(): 0 when the current key already holds text, 1 when a migrated
    // or new identifier has to be saved.
    int writes;
  };
  const Case cases[] = {
      {"kept",
       {{"vpn_device_id_v2", "prod-windows-kept"}, {"device_id", "old"}},
       QStringLiteral("prod-windows-kept"),
       0},
      {"migrated from empty",
       {{"vpn_device_id_v2", ""}, {"device_id", "legacy id 7"}},
       QStringLiteral("legacy id 7"),
       1},
      {"migrated from absent", {{"device_id", "legacy"}}, QStringLiteral("legacy"), 1},
      {"both empty", {{"vpn_device_id_v2", ""}, {"device_id", ""}}, std::nullopt, 1},
      {"neither", Json::object(), std::nullopt, 1},
      {"not a text", {{"vpn_device_id_v2", 12}}, std::nullopt, 1},
  };
  // The shape of a random UUID after the prefix: the third group starts with version digit 4, the
  // fourth with a variant digit 8, 9, a or b.
  const QRegularExpression fresh(
      QStringLiteral("^prod-windows-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  for (const Case& c : cases) {
    MemoryPreferenceStore store(c.stored);
    FixedPreferenceStoreSource source(store);
    DeviceIdentityService service(source);
    waitForTask(service.init());
    if (c.expected) {
      EXPECT_EQ(service.deviceId(), *c.expected) << c.name;
    } else {
      EXPECT_TRUE(fresh.match(service.deviceId()).hasMatch()) << c.name << ": " << service.deviceId().toStdString();
      // 13 characters of "prod-windows-" plus 36 of the UUID. The length also rules out a trailing
      // newline, which $ would let through.
      EXPECT_EQ(service.deviceId().size(), 49) << c.name;
    }
    EXPECT_EQ(store.getString(kV2), service.deviceId()) << c.name;
    EXPECT_EQ(store.commitCount(), c.writes) << c.name;
    EXPECT_EQ(store.getString(kLegacy),
              c.stored.contains("device_id")
                  ? std::optional(QString::fromStdString(c.stored["device_id"].get<std::string>()))
                  : std::nullopt)
        << c.name << ": the legacy key stays as it was";
  }
}

TEST(DeviceIdentityService, TheIdentifierIsMadeOnceAndKeptAcrossRestarts) {
  QTemporaryDir dir;
  const auto path = [&dir] { return dir.filePath(QStringLiteral("preferences.json")); };
  QString first;
  {
    FilePreferenceStoreSource source(path);
    DeviceIdentityService service(source);
    waitForTask(service.init());
    first = service.deviceId();
    // A second init() on the same service must load what the first one saved, not make another
    // identifier.
    waitForTask(service.init());
    EXPECT_EQ(service.deviceId(), first);
  }
  FilePreferenceStoreSource source(path);
  // The generator returns a text that would show up in the comparison below if the restarted
  // service made an identifier instead of reading the file.
  DeviceIdentityService restarted(source, [] { return QStringLiteral("must-not-be-used"); });
  waitForTask(restarted.init());
  EXPECT_EQ(restarted.deviceId(), first);
}

TEST(DeviceIdentityService, TheDisplayNameIsReadAsStored) {
  MemoryPreferenceStore empty(Json{{"vpn_device_display_name", ""}});
  FixedPreferenceStoreSource emptySource(empty);
  DeviceIdentityService withEmpty(emptySource);
  waitForTask(withEmpty.init());
  // ASSERT rather than EXPECT, because the next line dereferences the optional. A stored empty
  // name is present but empty, while a missing key gives no value.
  ASSERT_TRUE(withEmpty.displayName().has_value());
  EXPECT_TRUE(withEmpty.displayName()->isEmpty());

  MemoryPreferenceStore none;
  FixedPreferenceStoreSource noneSource(none);
  DeviceIdentityService withNone(noneSource);
  waitForTask(withNone.init());
  EXPECT_FALSE(withNone.displayName().has_value());
}

TEST(DeviceIdentityService, TheIdentifierIsAnErrorBeforeInitAndAfterAFailedInit) {
  MemoryPreferenceStore store;
  // With nothing stored, init() has to save a new identifier, so the refused write makes init()
  // itself fail.
  store.setFailWrites(true);
  FixedPreferenceStoreSource source(store);
  DeviceIdentityService service(source);
  try {
    (void)service.deviceId();
    FAIL() << "no error before init";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "DeviceIdentityService not initialized");
  }
  EXPECT_THROW(waitForTask(service.init()), platform::PreferenceWriteError);
  EXPECT_THROW((void)service.deviceId(), std::logic_error);
}

}  // namespace
}  // namespace brisvale
