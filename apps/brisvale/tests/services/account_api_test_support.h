#pragma once

// The account clients against an HTTPS server on 127.0.0.1, with the credential in protected
// storage held in memory and the preference store in memory.

#include <QString>

#include <memory>
#include <optional>

#include "platform/async/wait_for.h"
#include "platform/storage/memory_preference_store.h"
#include "platform/storage/memory_secret_store.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/preference_store_source.h"

namespace brisvale::testing {

// A credential store over in-memory protected storage and preferences.
struct MemoryCredentials {
  platform::MemorySecretStore secrets;
  platform::MemoryPreferenceStore preferences;
  FixedPreferenceStoreSource source{preferences};
  AuthTokenStore tokens{secrets, source};

  void signIn(const QString& token) { platform::waitForTask(tokens.saveToken(token)); }
  void signOut() { platform::waitForTask(tokens.clearToken()); }
  std::optional<QString> stored() const { return secrets.stored(QString::fromLatin1(AuthTokenStore::kCredentialName)); }
};

}  // namespace brisvale::testing
