/*
 * Checks that an AppPaths derives its standard folders from Qt's application name, hands back
 * given folders unchanged and joins a child name with one slash.
 */
#include "platform/storage/app_paths.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>

#include "storage_test_support.h"

namespace platform {
namespace {

TEST(AppPaths, StandardFoldersFollowTheApplicationName) {
  // Both names are process-wide Qt settings, so they must be set before standard() is called. The
  // application name is this test's own, which lets the last check expect a folder that does not
  // exist.
  QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
  QCoreApplication::setApplicationName(QStringLiteral("brisvale-paths-test"));
  const AppPaths paths = AppPaths::standard();
  EXPECT_TRUE(QDir::isAbsolutePath(paths.applicationSupportDir()));
  EXPECT_TRUE(paths.applicationSupportDir().endsWith(QStringLiteral("brisvale-paths-test")));
  EXPECT_TRUE(QDir::isAbsolutePath(paths.tempDir()));
  EXPECT_FALSE(QDir(paths.applicationSupportDir()).exists());  // nothing is created
}

TEST(AppPaths, GivenFoldersAreUsedAsTheyAre) {
  const AppPaths paths(QStringLiteral("/tmp/support"), QStringLiteral("/tmp/t"));
  EXPECT_EQ(paths.applicationSupportDir(), QStringLiteral("/tmp/support"));
  EXPECT_EQ(paths.tempDir(), QStringLiteral("/tmp/t"));
  EXPECT_EQ(paths.applicationSupportPath(QStringLiteral("diagnostics")), QStringLiteral("/tmp/support/diagnostics"));
}

}  // namespace
}  // namespace platform
