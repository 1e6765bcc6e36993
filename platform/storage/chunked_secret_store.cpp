/*
 * Spreads a secret over a head entry and numbered part entries, which belong to set 'a' or 'b'.
 * The head names the set and the part count, so a read starts there and follows it. A write stores
 * the parts, then the head, and sweeps leftovers last. Each public operation holds lock_ until it
 * ends, so deleteParts relies on its caller for that.
 */
#include "platform/storage/chunked_secret_store.h"

#include "platform/storage/secret_chunks.h"

#include <algorithm>

namespace platform {
namespace {

// Far beyond any real secret; bounds the search for leftover parts.
constexpr int kMaxParts = 4096;

SecretStoreError corruptError(const QString& name) {
  return SecretStoreError(SecretStoreError::Code::corrupt,
                          QStringLiteral("secret \"%1\": its stored parts do not fit together").arg(name));
}

}  // namespace

ChunkedSecretStore::ChunkedSecretStore(std::unique_ptr<SecretEntryBackend> backend, qsizetype entryLimit)
    : backend_(std::move(backend)), entryLimit_(entryLimit) {}

QCoro::Task<std::optional<QString>> ChunkedSecretStore::read(QString name) {
  const AsyncLockGuard guard = co_await lock_.lock();
  const std::optional<QByteArray> head = co_await backend_->readEntry(name);
  if (!head) {
    co_return std::nullopt;
  }
  const std::optional<SecretHead> parsed = parseSecretHead(*head);
  QList<QByteArray> parts;
  if (parsed) {
    // The count comes from stored bytes, so it is bounded before it drives one backend read per
    // part.
    if (parsed->partCount < 0 || parsed->partCount > kMaxParts) {
      throw corruptError(name);
    }
    for (int index = 1; index <= parsed->partCount; ++index) {
      std::optional<QByteArray> part = co_await backend_->readEntry(secretPartName(name, parsed->set, index));
      if (!part) {
        throw corruptError(name);
      }
      parts << std::move(*part);
    }
  }
  const std::optional<QByteArray> secret = joinSecret(*head, parts);
  if (!secret) {
    throw corruptError(name);
  }
  co_return QString::fromUtf8(*secret);
}

QCoro::Task<void> ChunkedSecretStore::write(QString name, QString value) {
  const AsyncLockGuard guard = co_await lock_.lock();
  const std::optional<QByteArray> current = co_await backend_->readEntry(name);
  const char set = nextSecretSet(current);
  const SecretLayout layout = splitSecret(value.toUtf8(), entryLimit_, set);
  // Entry names count parts from 1, the list from 0: part 1 holds parts[0]. A failure in this loop
  // leaves the head as it was.
  for (int index = 1; index <= layout.parts.size(); ++index) {
    co_await backend_->writeEntry(secretPartName(name, set, index), layout.parts[index - 1]);
  }
  co_await backend_->writeEntry(name, layout.head);
  // The new secret is whole; the old one's parts and stale parts of this set can go.
  const char otherSet = set == 'a' ? 'b' : 'a';
  const auto old = partsOf(current);
  // If the old head named three parts of the other set, parts 3, 2 and 1 go, along with any run
  // from 4 on.
  co_await deleteParts(name, otherSet, 1, old && old->first == otherSet ? old->second : 0);
  co_await deleteParts(name, set, static_cast<int>(layout.parts.size()) + 1);
}

QCoro::Task<void> ChunkedSecretStore::remove(QString name) {
  const AsyncLockGuard guard = co_await lock_.lock();
  // Read before the head is deleted, since the head is the record of the part count.
  const auto old = partsOf(co_await backend_->readEntry(name));
  // The head goes first: once it is gone, no reader sees a partly removed secret.
  co_await backend_->deleteEntry(name);
  // Both sets are swept, because an interrupted write can leave parts in a set the head does not
  // name.
  for (const char set : {'a', 'b'}) {
    co_await deleteParts(name, set, 1, old && old->first == set ? old->second : 0);
  }
}

std::optional<std::pair<char, int>> ChunkedSecretStore::partsOf(const std::optional<QByteArray>& head) {
  const std::optional<SecretHead> parsed = head ? parseSecretHead(*head) : std::nullopt;
  if (!parsed || parsed->partCount <= 0) {
    return std::nullopt;
  }
  return std::make_pair(parsed->set, std::min(parsed->partCount, kMaxParts));
}

QCoro::Task<void> ChunkedSecretStore::deleteParts(QString name, char set, int firstIndex, int knownLast) {
  // With firstIndex 1 and knownLast 3 the search starts at part 4, so a gap among the known parts
  // does not end it. With knownLast 0 and no part 1, last stays 0 and nothing is deleted.
  int last = std::max(firstIndex - 1, knownLast);
  while (last < kMaxParts && (co_await backend_->readEntry(secretPartName(name, set, last + 1))).has_value()) {
    ++last;
  }
  // From the end, so an interruption leaves a run from firstIndex that the next sweep finds.
  for (int index = last; index >= firstIndex; --index) {
    co_await backend_->deleteEntry(secretPartName(name, set, index));
  }
}

}  // namespace platform
