#include "services/host_resolver.h"

#include <QHostInfo>
#include <QLoggingCategory>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcResolver, "brisvale.services.resolver", QtWarningMsg)

namespace brisvale {

namespace {

// One lookup as seen from the GUI thread: finished by the worker's answer or by cancellation,
// whichever comes first; the waiter resumes from the event loop.
struct LookupState {
  std::optional<QHostInfo> answer;
  bool cancelled = false;
  std::coroutine_handle<> waiter;

  bool done() const { return answer.has_value() || cancelled; }
};

// Borrows the state: the awaiting coroutine owns it.
struct LookupAwaiter {
  LookupState* state;
  bool await_ready() const noexcept { return state->done(); }
  void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
  void await_resume() const noexcept {}
};

void resumeLater(QObject* context, const std::shared_ptr<LookupState>& state) {
  QMetaObject::invokeMethod(
      context,
      [state] {
        if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
      },
      Qt::QueuedConnection);
}

// Runs the blocking lookup on `pool`; its answer reaches `state` on the thread of `context`.
void startLookup(QThreadPool& pool, QObject* context, const QString& host, const std::shared_ptr<LookupState>& state) {
  // QHostInfo::fromName blocks and bypasses the host cache; it runs off the GUI thread.
  pool.start([state, host, context] {
    QHostInfo info = QHostInfo::fromName(host);
    QMetaObject::invokeMethod(
        context,
        [state, info = std::move(info)] {
          if (state->done()) return;
          state->answer = info;
          if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
        },
        Qt::QueuedConnection);
  });
}

platform::CancelRegistration watchCancel(const platform::CancelToken& cancel, QObject* context,
                                         const std::shared_ptr<LookupState>& state) {
  return cancel.onCancel([state, context] {
    if (state->done()) return;
    state->cancelled = true;
    resumeLater(context, state);
  });
}

}  // namespace

class SystemHostResolver::Impl final {
 public:
  Impl() { pool.setMaxThreadCount(4); }
  ~Impl() { pool.waitForDone(); }

  QObject context;   // GUI-thread receiver of the workers' answers
  QThreadPool pool;  // destroyed first: waits for running lookups
};

SystemHostResolver::SystemHostResolver() : impl_(std::make_unique<Impl>()) {}

SystemHostResolver::~SystemHostResolver() = default;

QCoro::Task<QList<QHostAddress>> SystemHostResolver::lookup(QString host, platform::CancelToken cancel) {
  cancel.throwIfCancelled();
  auto state = std::make_shared<LookupState>();
  QObject* context = &impl_->context;
  startLookup(impl_->pool, context, host, state);
  const platform::CancelRegistration registration = watchCancel(cancel, context, state);
  co_await LookupAwaiter{state.get()};
  if (state->cancelled) throw platform::Cancelled();
  const QHostInfo& info = *state->answer;
  if (info.error() != QHostInfo::NoError) {
    qCDebug(lcResolver) << "lookup failed" << host << info.errorString();
    throw HostLookupError(HostLookupError::Kind::socket, info.errorString());
  }
  if (info.addresses().isEmpty()) {
    throw HostLookupError(HostLookupError::Kind::other, QStringLiteral("no address for %1").arg(host));
  }
  co_return info.addresses();
}

HostResolver& HostResolver::system() {
  // Never destroyed: lookups may still run on its workers when the process ends.
  static auto* resolver = new SystemHostResolver();
  return *resolver;
}

}  // namespace brisvale
