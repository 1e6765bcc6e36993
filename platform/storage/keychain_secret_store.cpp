/*
 * Runs QtKeychain jobs as coroutines and presents them as a backend of named byte entries. Each
 * backend operation builds its own job for the service, awaits its finished signal, then reads the
 * job's error and turns a failure into a logged SecretStoreError. The store class puts the
 * chunking layer over that backend and forwards its calls there, so a long secret takes several
 * jobs.
 */
#include "platform/storage/keychain_secret_store.h"

#include "platform/storage/secret_chunks.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

namespace platform {

Q_LOGGING_CATEGORY(lcKeychain, "brisvale.platform.storage.keychain", QtWarningMsg)

namespace {

// Deletion is left to the event loop, so a coroutine resumed by the job's own finished signal can
// let go of the job without destroying it mid-emission.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};
template <typename JobType>
using JobPtr = std::unique_ptr<JobType, DeleteLater>;

template <typename JobType>
JobPtr<JobType> makeJob(const QString& service, const QString& name) {
  JobPtr<JobType> job(new JobType(service));
  // The caller reads the error and data after the job has finished, so the job must not delete
  // itself; JobPtr is the sole owner.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(name);
  return job;
}

// Returns normally even when the job failed: callers must check error() afterwards and keep the
// job alive until then.
QCoro::Task<void> runJob(QKeychain::Job* job) {
  auto finished = qCoro(job, &QKeychain::Job::finished);  // connected before the start
  job->start();
  co_await finished;
}

// Logs the failure and returns the error for the caller to throw. Unlisted job errors keep the
// code `failed`.
SecretStoreError jobError(const QKeychain::Job& job, const char* operation, const QString& name) {
  SecretStoreError::Code code = SecretStoreError::Code::failed;
  switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      code = SecretStoreError::Code::unavailable;
      break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      code = SecretStoreError::Code::accessDenied;
      break;
    default:
      break;
  }
  const QString message = QStringLiteral("protected storage: %1 of \"%2\" failed: %3")
                              .arg(QLatin1String(operation), name, job.errorString());
  qCWarning(lcKeychain).noquote() << message;
  return SecretStoreError(code, message);
}

class KeychainEntryBackend final : public SecretEntryBackend {
 public:
  explicit KeychainEntryBackend(QString service) : service_(std::move(service)) {}

  QCoro::Task<std::optional<QByteArray>> readEntry(QString name) override {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, name);
    co_await runJob(job.get());
    // A missing entry is an answer, not a failure, and stays distinct from an entry holding zero
    // bytes.
    if (job->error() == QKeychain::EntryNotFound) {
      co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
      throw jobError(*job, "read", name);
    }
    co_return job->binaryData();
  }

  QCoro::Task<void> writeEntry(QString name, QByteArray bytes) override {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, name);
    job->setBinaryData(bytes);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError) {
      throw jobError(*job, "write", name);
    }
  }

  QCoro::Task<void> deleteEntry(QString name) override {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, name);
    co_await runJob(job.get());
    // The Secret Service reports success for a missing entry, Credential Manager "not found".
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
      throw jobError(*job, "delete", name);
    }
  }

 private:
  QString service_;
};

}  // namespace

std::unique_ptr<SecretEntryBackend> makeKeychainEntryBackend(QString service) {
  return std::make_unique<KeychainEntryBackend>(std::move(service));
}

// With the 2560-byte limit, a 6000-byte secret becomes parts of 2560, 2560 and 880 bytes plus a
// head entry.
KeychainSecretStore::KeychainSecretStore(QString service)
    : store_(makeKeychainEntryBackend(std::move(service)), kCredentialBlobLimit) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString name) { return store_.read(std::move(name)); }

QCoro::Task<void> KeychainSecretStore::write(QString name, QString value) {
  return store_.write(std::move(name), std::move(value));
}

QCoro::Task<void> KeychainSecretStore::remove(QString name) { return store_.remove(std::move(name)); }

}  // namespace platform
