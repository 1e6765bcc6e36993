/*
 * Decides whether a hand-over runs on the calling thread and queues finished ones back to the
 * application's thread. The scopes and handOverRunsInline() share one plain counter, so with
 * nested scopes inline mode lasts until the outermost one is destroyed.
 */
#include "platform/async/off_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {
namespace {

int inlineScopes = 0;  // GUI thread only

}  // namespace

ScopedInlineHandOver::ScopedInlineHandOver() { ++inlineScopes; }

ScopedInlineHandOver::~ScopedInlineHandOver() { --inlineScopes; }

namespace detail {

bool handOverRunsInline() noexcept { return inlineScopes > 0 || QCoreApplication::instance() == nullptr; }

bool onApplicationThread() noexcept {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void resumeOnApplicationThread(std::coroutine_handle<> handle) noexcept {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // Queued even when the caller is already on that thread, so the coroutine resumes from the event
  // loop.
  QMetaObject::invokeMethod(
      app, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace detail
}  // namespace platform
