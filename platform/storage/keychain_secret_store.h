#pragma once

#include "platform/storage/chunked_secret_store.h"

namespace platform {

// Protected storage of the operating system through QtKeychain: Credential Manager on
// Windows, the Secret Service on Linux. The insecure plain-file fallback is never enabled, so
// without a reachable backend every operation throws SecretStoreError. Secrets of any length
// are split over entries of at most kCredentialBlobLimit bytes (the Windows limit), on every
// platform, so the stored form is the same everywhere.
class KeychainSecretStore final : public SecretStore {
 public:
  // `service`: the name under which the entries are filed (the application's).
  explicit KeychainSecretStore(QString service);

  QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<void> write(QString name, QString value) override;
  QCoro::Task<void> remove(QString name) override;

 private:
  ChunkedSecretStore store_;
};

// The QtKeychain entries under `service`, one per name; exposed for the store above and its
// tests.
std::unique_ptr<SecretEntryBackend> makeKeychainEntryBackend(QString service);

}  // namespace platform
