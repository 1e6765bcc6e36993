/*
 * Reads, stores and removes one credential across two places: protected storage, which is the
 * authority, and the plain preference store, which is just emptied. The default protected store is
 * a forwarding object that first waits for any hold to end and then picks the installed or the
 * system store for that operation. Reading is therefore not free of side effects, since it also
 * moves or deletes plain copies. The hold and the installed store are process-wide state without
 * locks, used on the GUI thread.
 */
#include "services/cache/auth_token_store.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <memory>
#include <utility>

#include "platform/async/live_task.h"
#include "platform/core/text.h"
#include "platform/storage/keychain_secret_store.h"

Q_LOGGING_CATEGORY(lcAuthToken, "brisvale.services.cache.auth_token", QtWarningMsg)

namespace brisvale {

namespace {

const QString& credentialName() {
  static const QString name = QString::fromLatin1(AuthTokenStore::kCredentialName);
  return name;
}

}  // namespace

AuthTokenStore::AuthTokenStore(platform::SecretStore& secrets, PreferenceStoreSource& preferences)
    : secrets_(secrets), preferences_(preferences) {}

AuthTokenStore& AuthTokenStore::instance() {
  static AuthTokenStore store;
  return store;
}

namespace {

// Not owned: the store must outlive the ScopedProcessSecretStore that installed it.
platform::SecretStore* installedSecretStore = nullptr;  // GUI thread

// Set while the store is held back; its future finishes on the release.
std::unique_ptr<QPromise<void>> storeHold;  // GUI thread

// Forwards each operation to the installed store, else to the system's (made on first use),
// once the store is released.
class ProcessSecretStore final : public platform::SecretStore {
 public:
  // The name is taken by value so that the coroutine keeps its own copy through the wait for the
  // release.
  QCoro::Task<std::optional<QString>> read(QString name) override {
    co_await released();
    // The store is chosen after the wait, so one installed during the hold is the one used.
    std::optional<QString> value = co_await current().read(std::move(name));
    co_return value;
  }
  QCoro::Task<void> write(QString name, QString value) override {
    co_await released();
    co_await current().write(std::move(name), std::move(value));
  }
  QCoro::Task<void> remove(QString name) override {
    co_await released();
    co_await current().remove(std::move(name));
  }

 private:
  static QCoro::Task<void> released() {
    if (storeHold) {
      // The future is copied to a local because the release takes the promise away and destroys it
      // while this coroutine may still be waiting.
      QFuture<void> release = storeHold->future();
      co_await release;
    }
  }

  static platform::SecretStore& current() {
    if (installedSecretStore != nullptr) return *installedSecretStore;
    // Built on the first operation that finds no installed store, so a process that installs one
    // beforehand does not construct it.
    static platform::KeychainSecretStore system(QStringLiteral("brisvale"));
    return system;
  }
};

}  // namespace

platform::SecretStore& AuthTokenStore::processSecretStore() {
  static ProcessSecretStore store;
  return store;
}

AuthTokenStore::ScopedProcessSecretStore::ScopedProcessSecretStore(platform::SecretStore& store)
    : previous_(std::exchange(installedSecretStore, &store)) {}

AuthTokenStore::ScopedProcessSecretStore::~ScopedProcessSecretStore() { installedSecretStore = previous_; }

void AuthTokenStore::holdProcessSecretStore() {
  // A second hold keeps the existing promise; replacing it would cut off the operations already
  // waiting on it. Holds are not counted, so one release ends them.
  if (!storeHold) {
    storeHold = std::make_unique<QPromise<void>>();
    storeHold->start();
  }
}

void AuthTokenStore::releaseProcessSecretStore() {
  // The move empties the hold before the promise finishes, so an operation started by a resumed
  // waiter goes straight on. Without a hold this does nothing.
  if (std::unique_ptr<QPromise<void>> hold = std::move(storeHold)) {
    hold->finish();
  }
}

QCoro::Task<std::optional<QString>> AuthTokenStore::readToken() const {
  std::optional<QString> stored = co_await secrets_.read(credentialName());
  // Obtained even when a protected credential was found, because a leftover plain copy must be
  // looked for too. A failure here therefore fails the read.
  platform::PreferenceStore* preferences = co_await preferences_.obtain();
  if (!stored) {
    const std::optional<QString> plain = preferences->getString(credentialName());
    if (plain && !platform::isBlank(*plain)) {
      // Protected storage first, so a failure there loses nothing.
      co_await secrets_.write(credentialName(), *plain);
      // The plain text is moved untrimmed and trimmed just for the caller: " abc " is written with
      // its spaces and returned as "abc". A blank plain value is neither moved nor removed.
      stored = plain;
      co_await preferences->remove(credentialName());
    }
  } else if (preferences->contains(credentialName())) {
    // A plain copy next to the protected credential: the protected one is kept, the copy goes.
    const std::exception_ptr failure = co_await platform::attempt(preferences->remove(credentialName()));
    // The protected credential is already in hand, so a failed removal is logged and not thrown.
    // The next read that still finds the copy tries again.
    if (failure) {
      qCWarning(lcAuthToken) << "a plain credential copy could not be removed yet";
    }
  }
  if (!stored) {
    co_return std::nullopt;
  }
  QString token = platform::trimWs(*stored);
  if (token.isEmpty()) {
    co_return std::nullopt;
  }
  co_return token;
}

QCoro::Task<void> AuthTokenStore::saveToken(QString token) const {
  co_await secrets_.write(credentialName(), std::move(token));
}

QCoro::Task<void> AuthTokenStore::clearToken() const {
  co_await secrets_.remove(credentialName());
  platform::PreferenceStore* preferences = co_await preferences_.obtain();
  // A plain copy left behind would be moved back into protected storage by the next readToken(),
  // undoing the removal.
  if (preferences->contains(credentialName())) {
    co_await preferences->remove(credentialName());
  }
}

// Runs the full read, including the move of a plain credential, and passes on its failures.
QCoro::Task<bool> AuthTokenStore::hasToken() const {
  const std::optional<QString> token = co_await readToken();
  co_return token.has_value();
}

}  // namespace brisvale
