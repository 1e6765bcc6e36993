#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "platform/storage/secret_store.h"
#include "services/cache/preference_store_source.h"

namespace brisvale {

// The bearer credential, kept only in protected per-user storage under "auth.bearer_credential"
// (never in the plain preference store, never logged). Holds no state: every operation goes
// to storage. Failures of either store reach the caller unchanged; nothing is retried.
//
// A credential an earlier release left in the plain preference store under the same name is
// moved into protected storage by the first read: written there first, then removed from the
// preference store and the preference file rewritten before the read completes (a failed write
// to protected storage leaves the plain copy where it was). A plain copy found next to a
// protected credential is removed as well.
class AuthTokenStore final {
 public:
  static constexpr char kCredentialName[] = "auth.bearer_credential";

  explicit AuthTokenStore(platform::SecretStore& secrets = processSecretStore(),
                          PreferenceStoreSource& preferences = PreferenceStoreSource::process());

  static AuthTokenStore& instance();
  // Protected storage of the operating system (Credential Manager, Secret Service), without
  // any plain-file fallback; while a ScopedProcessSecretStore lives, the store it installed.
  static platform::SecretStore& processSecretStore();

  // Puts `store` in place of the operating system's protected storage behind
  // processSecretStore() for its scope (the end-to-end harness gives each test a memory
  // store); scopes nest. Only code sets it.
  class ScopedProcessSecretStore final {
   public:
    explicit ScopedProcessSecretStore(platform::SecretStore& store);
    ~ScopedProcessSecretStore();
    ScopedProcessSecretStore(const ScopedProcessSecretStore&) = delete;
    ScopedProcessSecretStore& operator=(const ScopedProcessSecretStore&) = delete;

   private:
    platform::SecretStore* previous_;
  };

  // Opening the operating system's protected storage loads its libraries and starts a request;
  // the client holds back every operation of processSecretStore() until its first frame is
  // painted (the home shows the signed-out state until the credential is read either way).
  // Operations meanwhile wait for the release. Released unless held. GUI thread only.
  static void holdProcessSecretStore();
  static void releaseProcessSecretStore();

  // The stored credential without surrounding whitespace; none when nothing is stored or it is
  // blank.
  QCoro::Task<std::optional<QString>> readToken() const;
  // Stores `token` as given, replacing any earlier credential.
  QCoro::Task<void> saveToken(QString token) const;
  // Removes the credential from protected storage and any leftover from the preference store;
  // succeeds when nothing is stored.
  QCoro::Task<void> clearToken() const;
  // True exactly when readToken() gives a credential.
  QCoro::Task<bool> hasToken() const;

 private:
  platform::SecretStore& secrets_;
  PreferenceStoreSource& preferences_;
};

}  // namespace brisvale
