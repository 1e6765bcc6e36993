/*
 * Uses a named mutex to decide whether this process is the first of its kind, and lets a later
 * start hand its activation to the first. acquire() comes first: a primary keeps the mutex handle
 * until destruction and goes on to listen(), while a secondary keeps nothing and calls
 * activateExisting(). On Windows the hand-over is a broadcast of a registered window message.
 * Elsewhere it is one line of text over a local socket whose path is built from the message name,
 * so both processes must be given the same names.
 */
#include "platform/embedding/runner/single_instance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/win32compat/win32compat.h"
#endif

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcSingleInstance, "brisvale.platform.embedding.runner.single_instance", QtWarningMsg)

namespace platform {

namespace {

// A client sends the message name and a line break; nothing longer is read.
constexpr qint64 kMaxActivationBytes = 256;

}  // namespace

SingleInstance::SingleInstance(std::wstring mutexName, QString activateMessageName)
    : mutexName_(std::move(mutexName)), activateMessageName_(std::move(activateMessageName)) {}

SingleInstance::~SingleInstance() {
  // The server goes before the mutex: once the handle is closed, another start can become primary
  // and listen on the same path, and a late close here could disturb it.
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (mutex_ != nullptr) {
    CloseHandle(static_cast<HANDLE>(mutex_));
  }
}

SingleInstance::Role SingleInstance::acquire() {
  // Cleared so that the ERROR_ALREADY_EXISTS tested below cannot be left over from an earlier call
  // on this thread.
  SetLastError(0);
  // Ownership is not requested (FALSE), because the mere existence of the named object is the
  // signal and no one waits on it.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName_.c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) {
    qCWarning(lcSingleInstance) << "the single-instance mutex could not be created, error" << error;
    return Role::primary;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    // A secondary must not keep its handle, or the named object would outlive the primary and
    // later starts would still find it.
    CloseHandle(mutex);
    return Role::secondary;
  }
  mutex_ = mutex;
  return Role::primary;
}

QString SingleInstance::activationSocketPath() const {
#ifdef _WIN32
  return {};
#else
  char folder[4096];
  const size_t length = win32compat_pipe_directory(folder, sizeof folder);
  if (length == 0) {
    return {};
  }
  return QString::fromUtf8(folder, static_cast<qsizetype>(length)) + QLatin1Char('/') + activateMessageName_;
#endif
}

bool SingleInstance::activateExisting(std::chrono::milliseconds timeout) {
#ifdef _WIN32
  // Let the first instance take the foreground, then reach its main window by the broadcast.
  AllowSetForegroundWindow(ASFW_ANY);
  const UINT message = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(activateMessageName_.utf16()));
  (void)timeout;
  // True means only that the broadcast was posted; no window confirms it, which is why the timeout
  // plays no part here.
  return message != 0 && PostMessageW(HWND_BROADCAST, message, 0, 0) != FALSE;
#else
  AllowSetForegroundWindow(ASFW_ANY);
  const QString path = activationSocketPath();
  if (path.isEmpty()) {
    return false;
  }
  // The first instance may hold the mutex a moment before it listens: retry within the bound.
  QDeadlineTimer deadline(timeout);
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(path);
    // The wait is held between 1 and 500 ms: with 3000 ms left it is 500, with 120 left it is 120,
    // with 0 left it is 1. The lower bound also keeps out -1, which Qt takes as waiting forever.
    if (socket.waitForConnected(
            static_cast<int>(std::max<qint64>(1, std::min<qint64>(500, deadline.remainingTime()))))) {
      socket.write((activateMessageName_ + QLatin1Char('\n')).toUtf8());
      // The server sends no answer, so success means that the line was written, not that it was
      // acted upon.
      const bool written = socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(200);
      }
      return written;
    }
    // Tested after the attempt, so even a zero timeout gets one try.
    if (deadline.hasExpired()) {
      qCWarning(lcSingleInstance) << "the first instance did not take the activation:" << socket.errorString();
      return false;
    }
    QThread::msleep(50);
  }
#endif
}

bool SingleInstance::listen(std::function<void()> onActivate) {
#ifdef _WIN32
  (void)onActivate;
  return true;  // the activate message reaches the main window itself
#else
  const QString path = activationSocketPath();
  if (path.isEmpty()) {
    return false;
  }
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->setMaxPendingConnections(8);
  // We hold the mutex, so a socket file left there belongs to a first instance that died.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    qCWarning(lcSingleInstance) << "cannot listen for activations:" << server_->errorString();
    server_.reset();
    return false;
  }
  const QByteArray expected = activateMessageName_.toUtf8() + '\n';
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                   [server = server_.get(), expected, onActivate = std::move(onActivate)] {
                     // One signal may stand for several waiting connections, so the queue is
                     // drained.
                     while (QLocalSocket* socket = server->nextPendingConnection()) {
                       // Every way out ends in a disconnect, which frees the socket and, with it,
                       // the timer and handler bound to it.
                       QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                       // A client that says nothing is dropped after a while.
                       QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
                       QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, expected, onActivate] {
                         // The line may arrive in pieces; an incomplete one waits for the next
                         // readyRead unless it has already passed the limit.
                         if (!socket->canReadLine()) {
                           if (socket->bytesAvailable() > kMaxActivationBytes) {
                             socket->abort();
                           }
                           return;
                         }
                         const QByteArray line = socket->readLine(kMaxActivationBytes);
                         socket->disconnectFromServer();
                         if (line == expected) {
                           onActivate();
                         } else {
                           qCWarning(lcSingleInstance) << "ignored an unknown activation request";
                         }
                       });
                     }
                   });
  return true;
#endif
}

}  // namespace platform
