#pragma once

#include "platform/async/lifetime.h"
#include "platform/async/scheduler.h"
#include "platform/storage/secret_store.h"

#include <map>
#include <vector>

namespace platform {

// An in-memory SecretStore for tests: records every call, can fail each kind of operation,
// and completes a turn later (a zero delay on `scheduler`). An operation still waiting when the
// store goes ends without touching it (a read then finds nothing).
class MemorySecretStore final : public SecretStore {
 public:
  explicit MemorySecretStore(Scheduler& scheduler = Scheduler::instance()) : scheduler_(scheduler) {}

  enum class Operation { read, write, remove };
  struct Call {
    Operation operation;
    QString name;
  };

  // Seeds a stored secret without recording a call.
  void seed(const QString& name, const QString& value) { secrets_[name] = value; }
  // What is stored under `name`, without recording a call.
  std::optional<QString> stored(const QString& name) const;

  // While set, operations of that kind throw SecretStoreError with this code and change
  // nothing; nullopt lets them succeed again.
  void setFailure(Operation operation, std::optional<SecretStoreError::Code> code);

  const std::vector<Call>& calls() const { return calls_; }
  int callCount(Operation operation) const;
  // Operations begun and not yet completed (their turn has not come).
  int operationsInFlight() const { return inFlight_; }

  QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<void> write(QString name, QString value) override;
  QCoro::Task<void> remove(QString name) override;

 private:
  // Records the call and gives the error it is to fail with, if any.
  std::optional<SecretStoreError> begin(Operation operation, const QString& name);

  Scheduler& scheduler_;
  std::map<QString, QString> secrets_;
  std::map<Operation, SecretStoreError::Code> failures_;
  std::vector<Call> calls_;
  int inFlight_ = 0;
  Lifetime lifetime_;
};

}  // namespace platform
