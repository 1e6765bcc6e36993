#pragma once

#include <QString>

#include <optional>
#include <utility>

#include "platform/core/utc_time.h"

namespace brisvale {

// How every cached, revalidated value reaches the screens: the value shown, whether it comes
// from the cache (or is being revalidated), when it was saved or fetched (UTC; none for
// placeholders) and the text of the last failed background refresh.
template <typename T>
class CachedLoadState final {
 public:
  // The changes copyWith can make. The previous lastError is never carried over: the copy has
  // none with clearLastError, else the one given here (none when none is given).
  struct Change {
    std::optional<bool> isFromCache;
    std::optional<QString> lastError;
    bool clearLastError = false;
  };

  CachedLoadState(T data, bool isFromCache, std::optional<platform::UtcTime> savedAt = std::nullopt,
                  std::optional<QString> lastError = std::nullopt)
      : data_(std::move(data)), isFromCache_(isFromCache), savedAt_(savedAt), lastError_(std::move(lastError)) {}

  const T& data() const { return data_; }
  bool isFromCache() const { return isFromCache_; }
  const std::optional<platform::UtcTime>& savedAt() const { return savedAt_; }
  const std::optional<QString>& lastError() const { return lastError_; }

  // data and savedAt carried over; e.g. copyWith({.isFromCache = true, .clearLastError = true}).
  CachedLoadState copyWith(Change change) const {
    return CachedLoadState(data_, change.isFromCache.value_or(isFromCache_), savedAt_,
                           change.clearLastError ? std::nullopt : std::move(change.lastError));
  }

  // The small members first: a large value is compared only when they agree.
  bool operator==(const CachedLoadState& other) const {
    return isFromCache_ == other.isFromCache_ && savedAt_ == other.savedAt_ && lastError_ == other.lastError_ &&
           data_ == other.data_;
  }

 private:
  T data_;
  bool isFromCache_;
  std::optional<platform::UtcTime> savedAt_;
  std::optional<QString> lastError_;
};

}  // namespace brisvale
