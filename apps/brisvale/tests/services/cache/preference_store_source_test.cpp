/*
 * Covers how callers get hold of the preference store. A file source resolves its path and opens
 * the store on demand, shares the result between overlapping callers and tries again after a
 * failure. The process-wide source holds no store of its own here: it passes each call to the
 * source installed by the innermost live scope.
 */
#include "services/cache/preference_store_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/async/wait_for.h"
#include "platform/async/when_all.h"
#include "platform/storage/json_file_preference_store.h"
#include "platform/storage/memory_preference_store.h"

namespace brisvale {
namespace {

using platform::waitForTask;

TEST(FilePreferenceStoreSource, CallersDuringTheOpenShareOneStore) {
  QTemporaryDir dir;
  int resolved = 0;
  FilePreferenceStoreSource source([&] {
    ++resolved;
    return dir.filePath(QStringLiteral("preferences.json"));
  });
  // QCoro tasks start running when called, so all three requests are begun before any of them is
  // awaited. One path lookup must serve them all.
  std::vector<QCoro::Task<platform::PreferenceStore*>> opens;
  for (int i = 0; i < 3; ++i) {
    opens.push_back(source.obtain());
  }
  const std::vector<platform::PreferenceStore*> stores = waitForTask(platform::whenAll(std::move(opens)));
  EXPECT_EQ(resolved, 1);
  EXPECT_EQ(stores[0], stores[1]);
  EXPECT_EQ(stores[1], stores[2]);
  EXPECT_EQ(stores[0], source.opened());
}

TEST(FilePreferenceStoreSource, AFailedOpenIsTriedAgain) {
  QTemporaryDir dir;
  bool fail = true;
  FilePreferenceStoreSource source([&]() -> QString {
    // Throws on the first call only, since exchange clears the flag as it reads it.
    if (std::exchange(fail, false)) {
      throw std::runtime_error("no folder");
    }
    return dir.filePath(QStringLiteral("preferences.json"));
  });
  EXPECT_THROW(waitForTask(source.obtain()), std::runtime_error);
  EXPECT_NE(waitForTask(source.obtain()), nullptr);
}

TEST(PreferenceStoreSource, TheProcessSourceForwardsToTheInstalledOne) {
  PreferenceStoreSource& process = PreferenceStoreSource::process();
  // This has to come before any scope is installed, because the error is what an uninstalled
  // process source gives.
  EXPECT_THROW(waitForTask(process.obtain()), std::logic_error);
  platform::MemoryPreferenceStore outer;
  platform::MemoryPreferenceStore inner;
  FixedPreferenceStoreSource outerSource(outer);
  FixedPreferenceStoreSource innerSource(inner);
  ScopedPreferenceStoreSource installOuter(outerSource);
  EXPECT_EQ(waitForTask(process.obtain()), &outer);
  {
    ScopedPreferenceStoreSource installInner(innerSource);
    EXPECT_EQ(waitForTask(process.obtain()), &inner);
  }
  // Leaving the block must restore the outer source, not clear the installation.
  EXPECT_EQ(waitForTask(process.obtain()), &outer);
}

}  // namespace
}  // namespace brisvale
