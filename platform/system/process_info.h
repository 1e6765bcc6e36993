#pragma once

#include <QString>

namespace platform {

// Facts of the running process. Paths are in the platform's native form (backslashes on
// Windows).
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  // Resolved path of the running program's executable.
  virtual QString programPath() const = 0;
  // The process's current folder.
  virtual QString currentDirectory() const = 0;
};

class SystemProcessInfo final : public ProcessInfo {
 public:
  QString programPath() const override;
  QString currentDirectory() const override;
};

class FakeProcessInfo final : public ProcessInfo {
 public:
  FakeProcessInfo(QString programPath, QString currentDirectory)
      : programPath_(std::move(programPath)), currentDirectory_(std::move(currentDirectory)) {}

  void setProgramPath(const QString& path) { programPath_ = path; }
  void setCurrentDirectory(const QString& path) { currentDirectory_ = path; }

  QString programPath() const override { return programPath_; }
  QString currentDirectory() const override { return currentDirectory_; }

 private:
  QString programPath_;
  QString currentDirectory_;
};

}  // namespace platform
