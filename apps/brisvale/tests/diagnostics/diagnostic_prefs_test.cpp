#include "diagnostics/diagnostic_prefs.h"

#include <gtest/gtest.h>

#include "platform/async/wait_for.h"

#include "platform/storage/memory_preference_store.h"

namespace brisvale {
namespace {

TEST(DiagnosticPrefsTest, ClearAllRemovesOnlyTheFiveUploadKeys) {
  platform::MemoryPreferenceStore store;
  for (const QString& key : DiagnosticPrefs::keys()) {
    platform::waitForTask(store.setString(key, "x"));
  }
  platform::waitForTask(store.setString("app_locale_code", "en"));
  platform::waitForTask(DiagnosticPrefs::clearAll(store));
  EXPECT_EQ(store.keys(), QStringList({"app_locale_code"}));
  EXPECT_EQ(DiagnosticPrefs::keys(), QStringList({"diag_last_upload_id", "diag_last_upload_path", "diag_last_upload_ok",
                                                  "diag_last_upload_at", "diag_last_upload_err"}));
}

TEST(DiagnosticPrefsTest, ClearAllWithNoKeysPresentCompletes) {
  platform::MemoryPreferenceStore store;
  EXPECT_NO_THROW(platform::waitForTask(DiagnosticPrefs::clearAll(store)));
  EXPECT_TRUE(store.keys().isEmpty());
}

TEST(DiagnosticPrefsTest, AFailingStoreReachesTheCaller) {
  platform::MemoryPreferenceStore store;
  platform::waitForTask(store.setBool("diag_last_upload_ok", true));
  store.setFailWrites(true);
  EXPECT_THROW(platform::waitForTask(DiagnosticPrefs::clearAll(store)), platform::PreferenceWriteError);
  EXPECT_FALSE(store.contains("diag_last_upload_ok"));  // removed in memory all the same
}

}  // namespace
}  // namespace brisvale
