/*
 * Keeps the language choice under a single preference key, obtaining the store anew for each
 * operation; clear removes the key, so read then gives none, whereas writing an empty text would
 * leave a value in place.
 */
#include "services/cache/stored_language_choice.h"

#include <utility>

#include "services/cache/preference_store_source.h"

namespace brisvale {

namespace {

// Built on the first call and shared by the three operations afterwards.
const QString& preferenceKey() {
  static const QString key = QString::fromLatin1(StoredLanguageChoice::kPreferenceKey);
  return key;
}

}  // namespace

QCoro::Task<std::optional<QString>> StoredLanguageChoice::read() const {
  platform::PreferenceStore* store = co_await source_->obtain();
  co_return store->getString(preferenceKey());
}

QCoro::Task<void> StoredLanguageChoice::write(QString code) const {
  platform::PreferenceStore* store = co_await source_->obtain();
  co_await store->setString(preferenceKey(), std::move(code));
}

QCoro::Task<void> StoredLanguageChoice::clear() const {
  platform::PreferenceStore* store = co_await source_->obtain();
  co_await store->remove(preferenceKey());
}

}  // namespace brisvale
