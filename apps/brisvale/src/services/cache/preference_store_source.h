#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "platform/async/async_lock.h"
#include "platform/state/provider.h"
#include "platform/storage/preference_store.h"

namespace platform {
class JsonFilePreferenceStore;
}

namespace brisvale {

// Where the preference store of the process comes from. Users obtain it anew for every
// operation (it is opened once), so a value written anywhere is seen by the next read
// everywhere.
class PreferenceStoreSource {
 public:
  virtual ~PreferenceStoreSource() = default;

  // The store, never null; throws when it cannot be opened (no application-support folder).
  virtual QCoro::Task<platform::PreferenceStore*> obtain() = 0;

  // The process's source: forwards every obtain() to the source installed at that moment
  // (ScopedPreferenceStoreSource), so objects made before an installation keep working.
  // Obtaining with none installed throws std::logic_error.
  static PreferenceStoreSource& process();
};

// Installs `source` as the process's source for its scope; scopes nest.
class ScopedPreferenceStoreSource final {
 public:
  explicit ScopedPreferenceStoreSource(PreferenceStoreSource& source);
  ~ScopedPreferenceStoreSource();
  ScopedPreferenceStoreSource(const ScopedPreferenceStoreSource&) = delete;
  ScopedPreferenceStoreSource& operator=(const ScopedPreferenceStoreSource&) = delete;

 private:
  PreferenceStoreSource* previous_;
};

// A store that exists already (tests, tools). Borrows it.
class FixedPreferenceStoreSource final : public PreferenceStoreSource {
 public:
  explicit FixedPreferenceStoreSource(platform::PreferenceStore& store) : store_(store) {}
  QCoro::Task<platform::PreferenceStore*> obtain() override;

 private:
  platform::PreferenceStore& store_;
};

// The application's store: the file "preferences.json" in the application-support folder,
// opened on first use (callers that come while it opens share that one open; a failed open is
// tried again by the next caller). Destroying the source writes what is still pending.
class FilePreferenceStoreSource final : public PreferenceStoreSource {
 public:
  using PathResolver = std::function<QString()>;

  explicit FilePreferenceStoreSource(PathResolver filePath = defaultFilePath());
  ~FilePreferenceStoreSource() override;
  FilePreferenceStoreSource(const FilePreferenceStoreSource&) = delete;
  FilePreferenceStoreSource& operator=(const FilePreferenceStoreSource&) = delete;

  // "preferences.json" in AppPaths::standard()'s application-support folder.
  static PathResolver defaultFilePath();

  QCoro::Task<platform::PreferenceStore*> obtain() override;
  // The open store, or null before the first obtain() has completed.
  platform::JsonFilePreferenceStore* opened() const { return store_.get(); }

 private:
  PathResolver filePath_;
  std::unique_ptr<platform::JsonFilePreferenceStore> store_;
  platform::AsyncLock lock_;
};

// The source providers read the preference store through: PreferenceStoreSource::process();
// tests override it.
extern const platform::Provider<PreferenceStoreSource*> preferenceStoreSourceProvider;

}  // namespace brisvale
