#pragma once

#include <qcoro/qcorotask.h>

#include <QHostAddress>
#include <QList>
#include <QString>
#include <stdexcept>

#include "platform/async/cancel_token.h"

namespace brisvale {

// A failed host-name lookup.
class HostLookupError final : public std::runtime_error {
 public:
  enum class Kind {
    socket,  // the system resolver refused the name (not found, no server, ...)
    other,   // anything else (no address in the answer, a bad name)
  };

  HostLookupError(Kind kind, const QString& message)
      : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

  Kind kind() const noexcept { return kind_; }
  const QString& message() const noexcept { return message_; }

 private:
  Kind kind_;
  QString message_;
};

// Host-name lookup. The connectivity probe asks through this seam, so tests answer, fail or
// hang without a DNS server.
class HostResolver {
 public:
  virtual ~HostResolver() = default;

  // The addresses of `host` (never empty). Throws HostLookupError when the lookup fails, and
  // platform::Cancelled promptly once `cancel` is cancelled (the lookup may go on unseen).
  // Parameters by value: the coroutine keeps its own copies.
  virtual QCoro::Task<QList<QHostAddress>> lookup(QString host, platform::CancelToken cancel) = 0;

  // The system resolver.
  static HostResolver& system();
};

// Asks the operating system's resolver on a worker thread, every time: nothing is served from
// Qt's host cache, so a lookup made through a new tunnel really goes through it.
class SystemHostResolver final : public HostResolver {
 public:
  SystemHostResolver();
  ~SystemHostResolver() override;
  Q_DISABLE_COPY_MOVE(SystemHostResolver)

  QCoro::Task<QList<QHostAddress>> lookup(QString host, platform::CancelToken cancel) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisvale
