/*
 * Takes two folders from QStandardPaths, refuses an empty answer for either, and joins relative
 * names onto the first.
 */
#include "platform/storage/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

AppPaths::AppPaths(QString applicationSupportDir, QString tempDir)
    : applicationSupportDir_(std::move(applicationSupportDir)), tempDir_(std::move(tempDir)) {}

AppPaths AppPaths::standard() {
  const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  // An empty path must not get further: QDir would take it for the current directory, and files
  // would land wherever the process was started.
  if (support.isEmpty()) {
    throw AppPathsError("the platform names no application-support folder");
  }
  if (temp.isEmpty()) {
    throw AppPathsError("the platform names no temporary folder");
  }
  return AppPaths(support, temp);
}

QString AppPaths::applicationSupportPath(const QString& relative) const {
  return QDir(applicationSupportDir_).filePath(relative);
}

}  // namespace platform
