/*
 * Answers existence tests either from the disk through QFileInfo or from two in-memory path sets,
 * where even const lookups log the tested path first.
 */
#include "platform/system/file_system.h"

#include <QFileInfo>

namespace platform {

bool LocalFileSystem::fileExists(const QString& path) const {
  if (path.isEmpty()) {
    return false;
  }
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

bool LocalFileSystem::dirExists(const QString& path) const { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool LocalFileSystem::pathExists(const QString& path) const { return !path.isEmpty() && QFileInfo::exists(path); }

void FakeFileSystem::remove(const QString& path) {
  files_.erase(path);
  dirs_.erase(path);
}

bool FakeFileSystem::fileExists(const QString& path) const {
  queries_ << path;
  return files_.count(path) > 0;
}

bool FakeFileSystem::dirExists(const QString& path) const {
  queries_ << path;
  return dirs_.count(path) > 0;
}

bool FakeFileSystem::pathExists(const QString& path) const {
  // Logs one query per test; the inherited version would log the path twice whenever it is not a
  // file.
  queries_ << path;
  return files_.count(path) > 0 || dirs_.count(path) > 0;
}

}  // namespace platform
