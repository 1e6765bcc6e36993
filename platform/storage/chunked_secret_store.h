#pragma once

#include "platform/async/async_lock.h"
#include "platform/storage/secret_store.h"

#include <QByteArray>

#include <memory>
#include <utility>

namespace platform {

// Raw entries of a protected store, each holding a bounded number of bytes. Failures throw
// SecretStoreError.
class SecretEntryBackend {
 public:
  virtual ~SecretEntryBackend() = default;
  virtual QCoro::Task<std::optional<QByteArray>> readEntry(QString name) = 0;
  virtual QCoro::Task<void> writeEntry(QString name, QByteArray bytes) = 0;
  // Deleting an entry that is not there succeeds.
  virtual QCoro::Task<void> deleteEntry(QString name) = 0;
};

// A SecretStore over entries of at most `entryLimit` bytes: secrets are UTF-8 and longer ones
// are split (see splitSecret). Operations run one at a time, in call order, so parts of two
// writes never mix. Parts are written first to last and deleted last to first, so whatever an
// interrupted operation leaves is a run of parts from the first on, which the next write or
// remove of the same name finds and deletes.
class ChunkedSecretStore final : public SecretStore {
 public:
  ChunkedSecretStore(std::unique_ptr<SecretEntryBackend> backend, qsizetype entryLimit);

  QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<void> write(QString name, QString value) override;
  QCoro::Task<void> remove(QString name) override;

 private:
  // Deletes the parts of `set` from `firstIndex` on, last part first: at least up to
  // `knownLast` and on through the run of parts that follows.
  QCoro::Task<void> deleteParts(QString name, char set, int firstIndex, int knownLast = 0);
  // The set and part count a head entry names; none when it names no parts.
  static std::optional<std::pair<char, int>> partsOf(const std::optional<QByteArray>& head);

  std::unique_ptr<SecretEntryBackend> backend_;
  qsizetype entryLimit_;
  AsyncLock lock_;
};

}  // namespace platform
