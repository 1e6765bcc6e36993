#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {

// A failure of protected storage. The message names the entry and the reason, never the
// secret.
class SecretStoreError final : public std::runtime_error {
 public:
  enum class Code {
    unavailable,   // no protected storage can be reached (no backend, no session)
    accessDenied,  // the storage refused the caller
    corrupt,       // the stored parts of a secret do not fit together
    failed,        // any other failure of the storage
  };

  SecretStoreError(Code code, const QString& message)
      : std::runtime_error(message.toStdString()), code_(code), message_(message) {}

  Code code() const noexcept { return code_; }
  const QString& message() const noexcept { return message_; }

 private:
  Code code_;
  QString message_;
};

// Protected per-user storage of named secret texts. Nothing is ever kept in the clear: when
// protected storage cannot be reached, every operation throws SecretStoreError.
// The store must outlive the tasks it hands out.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The stored text, or nullopt when nothing is stored under `name`.
  virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
  // Stores `value` under `name`, replacing what was there.
  virtual QCoro::Task<void> write(QString name, QString value) = 0;
  // Removes `name`; removing a name that holds nothing succeeds.
  virtual QCoro::Task<void> remove(QString name) = 0;
};

}  // namespace platform
