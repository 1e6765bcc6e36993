#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brisvale {

class PreferenceStoreSource;

// The user's language choice as the preference store keeps it: the preference
// "app_locale_code", absent for none. Store failures reach the caller.
class StoredLanguageChoice final {
 public:
  static constexpr char kPreferenceKey[] = "app_locale_code";

  explicit StoredLanguageChoice(PreferenceStoreSource* source) : source_(source) {}

  // Opens the store, then the stored text, as it is.
  QCoro::Task<std::optional<QString>> read() const;
  QCoro::Task<void> write(QString code) const;
  QCoro::Task<void> clear() const;

 private:
  PreferenceStoreSource* source_;
};

}  // namespace brisvale
