#pragma once

#include <QString>
#include <QStringList>

#include <set>

namespace platform {

// Existence tests of files and folders. None of them fails: a test that cannot be made
// answers false.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool fileExists(const QString& path) const = 0;
  virtual bool dirExists(const QString& path) const = 0;
  // A file or a folder exists at `path`.
  virtual bool pathExists(const QString& path) const { return fileExists(path) || dirExists(path); }
};

class LocalFileSystem final : public FileSystem {
 public:
  bool fileExists(const QString& path) const override;
  bool dirExists(const QString& path) const override;
  bool pathExists(const QString& path) const override;
};

// A made-up set of files and folders for tests (Windows paths work on every platform); paths
// compare exactly. Every test is recorded.
class FakeFileSystem final : public FileSystem {
 public:
  void addFile(const QString& path) { files_.insert(path); }
  void addDir(const QString& path) { dirs_.insert(path); }
  void remove(const QString& path);

  bool fileExists(const QString& path) const override;
  bool dirExists(const QString& path) const override;
  bool pathExists(const QString& path) const override;

  // The paths tested so far, in order.
  const QStringList& queries() const { return queries_; }

 private:
  std::set<QString> files_;
  std::set<QString> dirs_;
  mutable QStringList queries_;
};

}  // namespace platform
