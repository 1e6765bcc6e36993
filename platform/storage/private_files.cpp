#include "platform/storage/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace platform {

#ifdef Q_OS_WIN

bool makePrivateFolder(const QString& path) { return QDir().mkpath(path); }

bool openPrivateAppend(QFile& file, const QString& path, QIODevice::OpenMode extra) {
  file.setFileName(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Append | extra);
}

bool makeOwnerOnly(QFileDevice&) { return true; }

#else

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kGroupAndOther = 0077;

}  // namespace

bool makePrivateFolder(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // The missing folders, outermost first.
  QStringList missing;
  for (QString folder = absolute; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
    missing.prepend(folder);
    if (folder == QFileInfo(folder).path()) break;  // the root
  }
  for (const QString& folder : missing) {
    if (::mkdir(QFile::encodeName(folder).constData(), kFolderMode) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  const QByteArray encoded = QFile::encodeName(absolute);
  if (::stat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // An older folder loses what others may do; the owner's own bits stay as they are. A folder
  // whose mode cannot be changed (not ours, immutable) is still used.
  if ((info.st_mode & kGroupAndOther) != 0) (void)::chmod(encoded.constData(), info.st_mode & 07700);
  return true;
}

bool openPrivateAppend(QFile& file, const QString& path, QIODevice::OpenMode extra) {
  const QByteArray encoded = QFile::encodeName(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Non-blocking, so a FIFO at the name cannot hold the open; it does nothing to a file.
    const int fd =
        ::open(encoded.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
    if (fd < 0) {
      if (errno != ELOOP || attempt > 0) return false;
      // A link at the name: replaced, never followed.
      if (::unlink(encoded.constData()) != 0) return false;
      continue;
    }
    // An older file loses what others may do (a new one is made 0600 already).
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ((info.st_mode & kGroupAndOther) != 0 && ::fchmod(fd, info.st_mode & 07700) != 0) ||
        ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
      ::close(fd);
      return false;
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | extra, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return false;
    }
    return true;
  }
  return false;
}

bool makeOwnerOnly(QFileDevice& file) {
  const int fd = file.handle();
  return fd >= 0 && ::fchmod(fd, kFileMode) == 0;
}

#endif

}  // namespace platform
