/*
 * Carries one network reply to a single outcome. The reply's signals move the operation through
 * connecting, sending and receiving, each watched by its own timer. A normal finish, an expired
 * timer, an oversized body and a cancel all meet in onFinished(), which builds the outcome once,
 * notifies the client and queues the waiting coroutine. That coroutine then collects the result
 * with takeOutcome().
 */
#include "platform/http/reply_operation.h"

#include <QLoggingCategory>
#include <QSslError>

#include <algorithm>

Q_LOGGING_CATEGORY(lcReply, "brisvale.platform.http.reply", QtWarningMsg)

namespace platform::detail {

namespace {

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

// The three timeout kinds do not come from here but from the operation's own timers, so a
// TimeoutError reported by Qt counts as a failed connection.
TransportErrorKind kindOfNetworkError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::OperationCanceledError:
      return TransportErrorKind::cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      return TransportErrorKind::connectionError;
    default:
      return TransportErrorKind::unknown;
  }
}

TransportError makeError(TransportErrorKind kind, QString message, QString underlying, QString uri,
                         QNetworkReply::NetworkError networkError = QNetworkReply::NoError) {
  TransportErrorInfo info;
  info.kind = kind;
  info.message = std::move(message);
  info.underlying = std::move(underlying);
  info.uri = std::move(uri);
  info.networkError = networkError;
  return TransportError(std::move(info));
}

TransportError cancelledError(QString underlying, QString uri, QNetworkReply::NetworkError networkError) {
  return makeError(TransportErrorKind::cancelled, QStringLiteral("The request was cancelled"), std::move(underlying),
                   std::move(uri), networkError);
}

}  // namespace

// The reply must not be null. `onDone` may already run inside this constructor, when the reply has
// finished before its signals were connected.
ReplyOperation::ReplyOperation(QNetworkReply* reply, qint64 uploadSize, HttpTimeouts limits, qint64 maxBodyBytes,
                               QString uri, std::function<void(ReplyOperation*)> onDone)
    : reply_(reply),
      uploadSize_(uploadSize),
      limits_(limits),
      maxBodyBytes_(maxBodyBytes),
      uri_(std::move(uri)),
      onDone_(std::move(onDone)) {
  for (QTimer* timer : {&connectTimer_, &sendTimer_, &receiveTimer_}) {
    timer->setSingleShot(true);
    // Qt's default coarse timers may be off by about 5 percent; precise ones keep to the
    // millisecond as far as the system can.
    timer->setTimerType(Qt::PreciseTimer);
  }
  connect(&connectTimer_, &QTimer::timeout, this, [this] { abortAs(TransportErrorKind::connectionTimeout); });
  connect(&sendTimer_, &QTimer::timeout, this, [this] { abortAs(TransportErrorKind::sendTimeout); });
  connect(&receiveTimer_, &QTimer::timeout, this, [this] { abortAs(TransportErrorKind::receiveTimeout); });

  // Connecting ends when TLS is up, or when anything is written or answered on a connection
  // that needed no handshake (plain http, or a kept-alive connection).
  connect(reply, &QNetworkReply::encrypted, this, [this] {
    if (phase_ == Phase::connecting) {
      enterSending();
    }
  });
  // With a body, sending ends once all of it is handed to the socket; requestSent() only
  // says the head went out. Without one, requestSent() ends it.
  connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
    // A report of zero bytes does not prove a connection, and a late report must not pull an
    // operation that is already receiving back to sending.
    if (sent <= 0 || phase_ == Phase::receiving || phase_ == Phase::done) {
      return;
    }
    if (phase_ == Phase::connecting) {
      enterSending();
    } else {
      restartTimer(sendTimer_, limits_.send);
    }
    // With 10000 bytes to upload, a report of 4000 only restarts the send limit; a report of 10000
    // starts the receive limit.
    if (uploadSize_ > 0 && sent >= uploadSize_) {
      enterReceiving();
    }
  });
  connect(reply, &QNetworkReply::requestSent, this, [this] {
    if (uploadSize_ > 0) {
      if (phase_ == Phase::connecting) {
        enterSending();
      }
    } else if (phase_ == Phase::connecting || phase_ == Phase::sending) {
      enterReceiving();
    }
  });
  auto onIncoming = [this] {
    if (phase_ == Phase::done) {
      return;
    }
    // A server may answer before the upload is complete; the operation then goes straight to
    // receiving and the send limit ends.
    if (phase_ != Phase::receiving) {
      enterReceiving();
    } else {
      restartTimer(receiveTimer_, limits_.receive);
    }
  };
  // A body over the cap is refused as soon as its length is announced or its bytes arrive.
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, onIncoming] {
    onIncoming();
    if (QNetworkReply* current = reply_.data()) {
      const QVariant length = current->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid()) {
        checkBodySize(length.toLongLong());
      }
    }
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this, onIncoming](qint64 received, qint64 total) {
    onIncoming();
    // Qt gives a total of -1 when the length is unknown, so the larger value is then the bytes
    // received. With a known total the cap applies before the body has arrived.
    checkBodySize(std::max(received, total));
  });
  // A followed redirect is a new request, maybe on a new connection.
  connect(reply, &QNetworkReply::redirected, this, [this] { enterConnecting(); });
  // The errors are only collected, not ignored, so the handshake still fails; buildOutcome() uses
  // the texts to tell a certificate problem from other connection failures.
  connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
    for (const QSslError& error : errors) {
      sslErrors_.append(error.errorString());
    }
  });
  connect(reply, &QNetworkReply::finished, this, &ReplyOperation::onFinished);

  enterConnecting();
  // A finish that came before the connections above would otherwise go unnoticed and leave the
  // waiter suspended.
  if (reply->isFinished()) {
    onFinished();
  }
}

ReplyOperation::~ReplyOperation() {
  waiter_ = {};
  if (QNetworkReply* reply = reply_.data()) {
    // Disconnecting comes first because abort() can emit finished() synchronously, which would run
    // onFinished() on an object being destroyed.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  // Still set only if the operation neither finished nor was cancelled; the client then drops its
  // pointer before it dangles.
  if (auto onDone = std::exchange(onDone_, nullptr)) {
    onDone(this);
  }
}

// Clearing the waiter keeps a queued resume from touching a coroutine frame that is gone. Deletion
// is deferred because the owner can let go while the coroutine is being resumed from within this
// very operation.
void ReplyOperationDeleter::operator()(ReplyOperation* operation) const {
  if (operation != nullptr) {
    operation->waiter_ = {};
    operation->deleteLater();
  }
}

// Meant for the client's destructor: the callback goes first so the client is not called back, and
// the waiter is resumed later through the event loop.
void ReplyOperation::cancel() {
  onDone_ = nullptr;
  QNetworkReply* reply = reply_.data();
  if (reply == nullptr) {
    return;
  }
  // Must be set before abort(), which can build the outcome on the way.
  cancelled_ = true;
  reply->abort();  // normally finishes the reply synchronously
  if (!isDone()) {
    onFinished();
  }
  // onFinished() has cleared reply_ by now, but the local pointer is still valid. Deleting at
  // once, not through the pending deleteLater(), ensures that the reply goes before its manager.
  delete reply;
}

// Call once, and only after the operation is done: the optional is read unchecked and emptied.
ReplyOperation::Outcome ReplyOperation::takeOutcome() {
  Outcome outcome = std::move(*outcome_);
  outcome_.reset();
  return outcome;
}

// An operation that is already done also resumes through the event loop, not from within this
// call.
void ReplyOperation::suspend(std::coroutine_handle<> waiter) {
  waiter_ = waiter;
  if (isDone()) {
    scheduleResume();
  }
}

void ReplyOperation::enterConnecting() {
  qCDebug(lcReply) << "connecting" << uri_;
  phase_ = Phase::connecting;
  sendTimer_.stop();
  receiveTimer_.stop();
  // A QTimer started with 0 fires on the next pass of the event loop, so "no limit" has to mean
  // not starting it.
  if (limits_.connect.count() > 0) {
    connectTimer_.start(limits_.connect);
  }
}

void ReplyOperation::enterSending() {
  qCDebug(lcReply) << "sending" << uri_;
  phase_ = Phase::sending;
  connectTimer_.stop();
  if (limits_.send.count() > 0) {
    sendTimer_.start(limits_.send);
  }
}

void ReplyOperation::enterReceiving() {
  qCDebug(lcReply) << "receiving" << uri_;
  phase_ = Phase::receiving;
  connectTimer_.stop();
  sendTimer_.stop();
  if (limits_.receive.count() > 0) {
    receiveTimer_.start(limits_.receive);
  }
}

// Starting a running timer begins its interval anew, so this limits the pause between pieces, not
// the total: with 30 s, data every 20 s can go on indefinitely.
void ReplyOperation::restartTimer(QTimer& timer, std::chrono::milliseconds limit) {
  if (limit.count() > 0) {
    timer.start(limit);
  }
}

void ReplyOperation::checkBodySize(qint64 bytes) {
  // The cap itself is allowed: with 1000, a body of 1000 bytes passes and 1001 aborts.
  if (maxBodyBytes_ > 0 && bytes > maxBodyBytes_) {
    abortAs(TransportErrorKind::bodyTooLarge);
  }
}

void ReplyOperation::abortAs(TransportErrorKind kind) {
  QNetworkReply* reply = reply_.data();
  if (reply == nullptr || isDone()) {
    return;
  }
  // Recorded before abort(), since the outcome may be built inside that call. The check above lets
  // the first ending stand.
  abortedAs_ = kind;
  reply->abort();  // finishes the reply; onFinished maps it to the recorded kind
  if (!isDone()) {
    onFinished();
  }
}

void ReplyOperation::onFinished() {
  if (isDone()) {
    return;
  }
  // Marked done before anything else, so a nested or repeated call returns at the guard above.
  phase_ = Phase::done;
  connectTimer_.stop();
  sendTimer_.stop();
  receiveTimer_.stop();
  QNetworkReply* reply = reply_.data();
  if (reply != nullptr) {
    outcome_ = buildOutcome(*reply);
    reply->disconnect(this);
    reply->deleteLater();  // we may be inside its finished() signal
    reply_ = nullptr;
  } else {
    outcome_ = cancelledError(QString(), uri_, QNetworkReply::OperationCanceledError);
  }
  if (const auto* error = std::get_if<TransportError>(&*outcome_)) {
    qCDebug(lcReply) << "request failed:" << error->detailLine();
  }
  // The client forgets the operation before the waiter is queued, so a resumed caller no longer
  // finds it counted as in flight. The exchange limits the callback to one call.
  if (auto onDone = std::exchange(onDone_, nullptr)) {
    onDone(this);
  }
  scheduleResume();
}

// The order of the checks decides the kind. Qt reports an error for a 404 as well, so the status
// is tested before the network error. A connection lost in the middle of a 200 answer passes both
// status checks and is mapped from the network error.
ReplyOperation::Outcome ReplyOperation::buildOutcome(QNetworkReply& reply) const {
  // Qt reports an abort as a cancelled operation whatever caused it, so the recorded reason has to
  // come first.
  if (abortedAs_) {
    return abortError(reply);
  }
  const QNetworkReply::NetworkError error = reply.error();
  if (cancelled_) {
    return cancelledError(reply.errorString(), uri_, error);
  }
  const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
  if (error == QNetworkReply::NoError && isSuccessStatus(status)) {
    RawResponse response;
    response.status = status;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
      response.headers.append({name, value});
    }
    response.body = reply.readAll();
    return response;
  }
  if (status > 0 && !isSuccessStatus(status)) {
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    TransportErrorInfo info;
    info.kind = TransportErrorKind::badResponse;
    info.message =
        reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : QStringLiteral("HTTP %1 %2").arg(status).arg(reason);
    info.underlying = reply.errorString();
    info.uri = uri_;
    info.statusCode = status;
    info.rawBody = reply.readAll();
    info.body = DecodedBody::decode(info.rawBody);
    info.networkError = error;
    return TransportError(std::move(info));
  }
  // Tested before the general mapping, which would turn a failed handshake into a plain
  // connectionError.
  if (!sslErrors_.isEmpty()) {
    return makeError(TransportErrorKind::badCertificate,
                     QStringLiteral("The server's certificate could not be verified"),
                     sslErrors_.join(QStringLiteral("; ")), uri_, error);
  }
  const TransportErrorKind kind =
      error == QNetworkReply::NoError ? TransportErrorKind::unknown : kindOfNetworkError(error);
  QString message;
  switch (kind) {
    case TransportErrorKind::connectionError:
      message = QStringLiteral("Connection failed: %1").arg(reply.errorString());
      break;
    case TransportErrorKind::cancelled:
      message = QStringLiteral("The request was cancelled");
      break;
    default:
      message = error == QNetworkReply::NoError ? QStringLiteral("Unexpected answer without an HTTP status")
                                                : reply.errorString();
      break;
  }
  return makeError(kind, message, reply.errorString(), uri_, error);
}

TransportError ReplyOperation::abortError(QNetworkReply& reply) const {
  QString message;
  switch (*abortedAs_) {
    case TransportErrorKind::connectionTimeout:
      message = QStringLiteral("No connection within %1 ms").arg(limits_.connect.count());
      break;
    case TransportErrorKind::sendTimeout:
      message = QStringLiteral("Sending the request stalled for %1 ms").arg(limits_.send.count());
      break;
    case TransportErrorKind::bodyTooLarge:
      message = QStringLiteral("The answer is larger than %1 bytes").arg(maxBodyBytes_);
      break;
    // Covers receiveTimeout, the one remaining kind that abortAs() is called with.
    default:
      message = QStringLiteral("No answer data for %1 ms").arg(limits_.receive.count());
      break;
  }
  return makeError(*abortedAs_, message, reply.errorString(), uri_, reply.error());
}

void ReplyOperation::scheduleResume() {
  if (!waiter_) {
    return;
  }
  // Queuing keeps the coroutine from running inside a reply signal or the client's destructor. The
  // handle is taken when the call runs, not captured now, so a waiter cleared meanwhile is not
  // resumed and a second queued call finds nothing.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (auto waiter = std::exchange(waiter_, {})) {
          waiter.resume();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace platform::detail
