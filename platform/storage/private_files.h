#pragma once

#include <QFile>
#include <QString>

namespace platform {

// Folders and files of the application's data that only this user may use. On POSIX a folder
// made here is 0700 and a file 0600, and an older one loses every group and other bit (the
// owner's own stay); on Windows the per-user folders' ACLs serve and these do what
// QDir::mkpath and QFile::open would.

// Makes the folder with its missing parents (each new one 0700) and takes the group and other
// bits off the folder itself (best effort: a folder whose mode cannot change is still used).
// False when it cannot be made.
bool makePrivateFolder(const QString& path);

// Opens `file` on `path` to append (with `extra` open-mode flags, e.g. Unbuffered): creates a
// missing file 0600 and takes the group and other bits off an older one. A link at the name is
// never followed: it is replaced by a new file. False (file closed) when the name holds no
// regular file that can be opened and made private.
bool openPrivateAppend(QFile& file, const QString& path, QIODevice::OpenMode extra = {});

// Makes a file that is open for writing 0600 (a QSaveFile's or QTemporaryFile's new version
// before it replaces the old one). False when its mode cannot be set.
bool makeOwnerOnly(QFileDevice& file);

}  // namespace platform
