#pragma once

#include "platform/http/http_request.h"
#include "platform/http/http_response.h"
#include "platform/http/transport_error.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace platform::detail {

// Owns one QNetworkReply from the moment it is created: watches its three time-out phases,
// turns its end into a response or a TransportError, deletes it, and resumes the awaiting
// coroutine through the event loop (never inside the reply's own signals).
class ReplyOperation final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReplyOperation)

 public:
  // The raw result: the response before decoding, or the error.
  struct RawResponse {
    int status = 0;
    HttpHeaderList headers;
    QByteArray body;
  };
  using Outcome = std::variant<RawResponse, TransportError>;

  // `uploadSize` is the length of the request body (0 without one). `maxBodyBytes` caps the
  // answer body (0: no cap). `onDone` runs once when the operation ends (not after cancel());
  // the owner uses it to forget the operation.
  ReplyOperation(QNetworkReply* reply, qint64 uploadSize, HttpTimeouts limits, qint64 maxBodyBytes, QString uri,
                 std::function<void(ReplyOperation*)> onDone);
  ~ReplyOperation() override;

  // Gives the request up at once (its owner is going away): the reply is aborted and deleted
  // before this returns, and the waiter resumes with a `cancelled` error.
  void cancel();

  bool isDone() const { return outcome_.has_value(); }
  Outcome takeOutcome();

  // co_await operation->finished(): resumes from the event loop once the operation is done.
  struct Awaiter {
    ReplyOperation* operation;
    bool await_ready() const noexcept { return operation->isDone(); }
    void await_suspend(std::coroutine_handle<> waiter) { operation->suspend(waiter); }
    void await_resume() const noexcept {}
  };
  Awaiter finished() { return Awaiter{this}; }

 private:
  friend struct ReplyOperationDeleter;
  enum class Phase { connecting, sending, receiving, done };

  void enterConnecting();
  void enterSending();
  void enterReceiving();
  void restartTimer(QTimer& timer, std::chrono::milliseconds limit);
  void checkBodySize(qint64 bytes);
  void abortAs(TransportErrorKind kind);
  void onFinished();
  Outcome buildOutcome(QNetworkReply& reply) const;
  TransportError abortError(QNetworkReply& reply) const;
  void suspend(std::coroutine_handle<> waiter);
  void scheduleResume();

  QPointer<QNetworkReply> reply_;
  qint64 uploadSize_;
  HttpTimeouts limits_;
  qint64 maxBodyBytes_;
  QString uri_;
  std::function<void(ReplyOperation*)> onDone_;
  Phase phase_ = Phase::connecting;
  QTimer connectTimer_;
  QTimer sendTimer_;
  QTimer receiveTimer_;
  std::optional<TransportErrorKind> abortedAs_;  // a time-out or a too-large body
  bool cancelled_ = false;
  QStringList sslErrors_;
  std::optional<Outcome> outcome_;
  std::coroutine_handle<> waiter_;
};

// Deleter for the coroutine's handle on an operation: the operation may be the context of the
// call that resumed the coroutine, so it goes later.
struct ReplyOperationDeleter {
  void operator()(ReplyOperation* operation) const;
};

using ReplyOperationPtr = std::unique_ptr<ReplyOperation, ReplyOperationDeleter>;

}  // namespace platform::detail
