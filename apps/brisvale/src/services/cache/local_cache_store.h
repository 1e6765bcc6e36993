#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/off_thread.h"
#include "platform/core/json.h"
#include "platform/state/provider.h"
#include "platform/storage/prepared_text.h"
#include "services/cache/cache_envelope.h"
#include "services/cache/preference_store_source.h"

namespace brisvale {

// The keys of the cached values; the suffix is the format version (a new format takes a new
// key).
namespace CacheKeys {
inline constexpr char nodes[] = "cache.nodes.v1";
inline constexpr char selectedNode[] = "cache.selected_node.v1";
inline constexpr char user[] = "cache.user.v1";
inline constexpr char membership[] = "cache.membership.v1";
inline constexpr char profile[] = "cache.profile.v1";
inline constexpr char dedicatedCatalog[] = "cache.dedicated_catalog.v1";
}  // namespace CacheKeys

// Reads, writes and removes cache envelopes, one compact JSON text per key of the preference
// store. Holds no state: every operation obtains the shared store anew. Reading never fails on
// the stored content (anything unreadable is no envelope, and stays in place until it is
// overwritten or removed); failures of the store itself reach the caller.
class LocalCacheStore final {
 public:
  explicit LocalCacheStore(PreferenceStoreSource& preferences = PreferenceStoreSource::process())
      : preferences_(preferences) {}

  // The one instance of the process (over PreferenceStoreSource::process()).
  static LocalCacheStore& instance();

  // Stored texts from this many bytes on are decoded on a worker thread.
  static constexpr std::size_t kLargeTextBytes = 64 * 1024;

  // `decode` runs on a worker thread for a large text: it reads only its argument.
  template <typename T>
  QCoro::Task<std::optional<CacheEnvelope<T>>> readEnvelope(QString key,
                                                            typename CacheEnvelope<T>::Decode decode) const {
    return readEnvelopeText<T>(std::move(key), [decode = std::move(decode)](const std::string* text, bool large) {
      return decodeEnvelope<T>(text, decode, large);
    });
  }

  // The envelope of a stored text (none for none) as readEnvelope reads it; when `large`, its
  // tree is freed after the hand-back.
  template <typename T>
  static std::optional<CacheEnvelope<T>> decodeEnvelope(const std::string* text,
                                                        const typename CacheEnvelope<T>::Decode& decode, bool large) {
    std::optional<platform::Json> json =
        tryDecodeJsonMapUtf8(text ? std::optional<std::string_view>(*text) : std::nullopt);
    std::optional<CacheEnvelope<T>> envelope = CacheEnvelope<T>::fromJson(json, decode);
    if (large) platform::releaseOffThread(std::move(json));  // the tree is freed after the hand-back
    return envelope;
  }

  // The stored text under `key` handed to `read(const std::string* text, bool large)`, on a
  // worker thread for a large text.
  template <typename T, typename Read>
  QCoro::Task<std::optional<CacheEnvelope<T>>> readEnvelopeText(QString key, Read read) const {
    std::shared_ptr<const std::string> text = co_await readTextUtf8(std::move(key));
    const bool large = text && text->size() >= kLargeTextBytes;
    auto work = [text = std::move(text), read = std::move(read), large] { return read(text.get(), large); };
    co_return co_await platform::runOffThreadIf(large, std::move(work));
  }

  // Completes when the store has taken the text (durably); throws PreferenceWriteError when it
  // could not.
  template <typename T>
  QCoro::Task<void> writeEnvelope(QString key, CacheEnvelope<T> envelope,
                                  typename CacheEnvelope<T>::Encode encode) const {
    std::string text = co_await encodeEnvelope(std::move(envelope), std::move(encode), false);
    co_await writeTextUtf8(std::move(key), std::move(text));
  }

  // The stored text of an envelope (UTF-8), made on a worker thread when `large`: `encode` then
  // reads only its argument, and the envelope is released there.
  template <typename T>
  static QCoro::Task<std::string> encodeEnvelope(CacheEnvelope<T> envelope, typename CacheEnvelope<T>::Encode encode,
                                                 bool large) {
    auto write = [envelope = std::move(envelope), encode = std::move(encode)] {
      return platform::dumpJson(envelope.toJson(encode));
    };
    co_return co_await platform::runOffThreadIf(large, std::move(write));
  }

  QCoro::Task<void> remove(QString key) const;

  // The stored text under `key`; none when nothing (or no text) is stored.
  QCoro::Task<std::optional<QString>> readText(QString key) const;
  QCoro::Task<void> writeText(QString key, QString text) const;
  // The same as UTF-8 bytes: a large text passes without a copy or a conversion on the GUI
  // thread (the text read is shared and never changed; null when none is stored).
  QCoro::Task<std::shared_ptr<const std::string>> readTextUtf8(QString key) const;
  QCoro::Task<void> writeTextUtf8(QString key, std::string text) const;
  // The same with a text prepared on a worker (platform::PreparedText::prepare).
  QCoro::Task<void> writePreparedText(QString key, platform::PreparedText text) const;

 private:
  PreferenceStoreSource& preferences_;
};

// Gives the constant LocalCacheStore; tests override it.
extern const platform::Provider<LocalCacheStore*> localCacheStoreProvider;

}  // namespace brisvale
