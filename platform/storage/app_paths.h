#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

class AppPathsError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The application's folders. Immutable; tests make one over temporary folders.
class AppPaths final {
 public:
  AppPaths(QString applicationSupportDir, QString tempDir);

  // The platform's folders (QStandardPaths): the per-user application data folder
  // (%APPDATA%\<organisation>\<application> on Windows, ~/.local/share/... on Linux) and the
  // temporary folder. Depends on the application and organisation names set at start-up.
  // Throws AppPathsError when the platform names no such folder. Creates nothing.
  static AppPaths standard();

  const QString& applicationSupportDir() const { return applicationSupportDir_; }
  const QString& tempDir() const { return tempDir_; }
  // A path inside the application-support folder ("diagnostics", "preferences.json").
  QString applicationSupportPath(const QString& relative) const;

 private:
  QString applicationSupportDir_;
  QString tempDir_;
};

}  // namespace platform
