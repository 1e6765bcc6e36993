/*
 * Decides which preference store a caller gets. Long-lived objects hold the process source, which
 * looks up the installed source on each call, while the file source opens its store once and then
 * hands out the same pointer. The installed source is a plain global without locking.
 */
#include "services/cache/preference_store_source.h"

#include <stdexcept>

#include "platform/storage/app_paths.h"
#include "platform/storage/json_file_preference_store.h"

namespace brisvale {

namespace {

// Not owned: an installed source must outlive its ScopedPreferenceStoreSource.
PreferenceStoreSource* installedSource = nullptr;

class ProcessPreferenceStoreSource final : public PreferenceStoreSource {
 public:
  QCoro::Task<platform::PreferenceStore*> obtain() override {
    if (installedSource == nullptr) {
      throw std::logic_error("no preference store is installed for this process");
    }
    // Not a coroutine itself: the source is chosen, and the error above thrown, at the call and
    // not when the task is awaited.
    return installedSource->obtain();
  }
};

}  // namespace

PreferenceStoreSource& PreferenceStoreSource::process() {
  static ProcessPreferenceStoreSource source;
  return source;
}

// Scopes must end in reverse order: with A installed and then B, ending B brings A back, and
// ending A restores null.
ScopedPreferenceStoreSource::ScopedPreferenceStoreSource(PreferenceStoreSource& source)
    : previous_(std::exchange(installedSource, &source)) {}

ScopedPreferenceStoreSource::~ScopedPreferenceStoreSource() { installedSource = previous_; }

QCoro::Task<platform::PreferenceStore*> FixedPreferenceStoreSource::obtain() { co_return &store_; }

FilePreferenceStoreSource::FilePreferenceStoreSource(PathResolver filePath) : filePath_(std::move(filePath)) {}

// Defaulted here because destroying the unique_ptr needs the complete JsonFilePreferenceStore,
// which the header only forward-declares.
FilePreferenceStoreSource::~FilePreferenceStoreSource() = default;

FilePreferenceStoreSource::PathResolver FilePreferenceStoreSource::defaultFilePath() {
  return [] {
    return platform::AppPaths::standard().applicationSupportPath(
        QString::fromLatin1(platform::JsonFilePreferenceStore::kFileName));
  };
}

QCoro::Task<platform::PreferenceStore*> FilePreferenceStoreSource::obtain() {
  if (store_) {
    co_return store_.get();
  }
  platform::AsyncLockGuard guard = co_await lock_.lock();
  // Checked again under the lock: a caller that waited while another opened the file finds the
  // store set and must not open a second one. If open throws, store_ stays null.
  if (!store_) {
    store_ = co_await platform::JsonFilePreferenceStore::open(filePath_());
  }
  co_return store_.get();
}

const platform::Provider<PreferenceStoreSource*> preferenceStoreSourceProvider{
    QStringLiteral("preferenceStoreSourceProvider"), [](platform::Ref&) { return &PreferenceStoreSource::process(); }};

}  // namespace brisvale
