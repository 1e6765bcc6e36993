/*
 * Performs start-up in the constructor and tear-down in the destructor of one object. A start that
 * finds another instance passes the activation on and leaves window and embedding null. A primary
 * start sets up the embedding, ties the window to it, registers the plug-ins and then calls the
 * application. Tear-down shuts the embedding down while the window still exists, because plug-ins
 * may use the window until they are destroyed.
 */
#include "platform/embedding/runner/desktop_runner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/win32compat/win32compat.h"
#endif

#include <QApplication>
#include <QLoggingCategory>

#include <memory>

#include "platform/async/spawn.h"
#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/runner/runner_window.h"
#include "platform/embedding/runner/single_instance.h"

Q_LOGGING_CATEGORY(lcRunner, "brisvale.platform.embedding.runner", QtWarningMsg)

namespace platform {

namespace {

// Answers every call on the window channel with null; a close request with the answer method.
std::unique_ptr<AppMethodChannel> installInterimCloseAnswer(DesktopEmbedding& embedding,
                                                            const InterimCloseAnswer& answer) {
  auto channel = std::make_unique<AppMethodChannel>(embedding.appMessenger(), answer.channel);
  AppMethodChannel* raw = channel.get();
  // The channel owns this handler, so the handler holds a plain pointer to it. The captures live
  // in the lambda object, not in the coroutine frame: a co_await added before their use would need
  // local copies first.
  channel->setMethodCallHandler([raw, answer](MethodCall call) -> QCoro::Task<EncodableValue> {
    if (textOf(call.methodName()) == answer.requestMethod) {
      // Not awaited, so the null reply to the close request does not wait for the answer call to
      // finish.
      spawn(raw->invoke(answer.answerMethod), answer.answerMethod);
    }
    co_return EncodableValue();
  });
  return channel;
}

}  // namespace

struct DesktopRunner::State {
  RunnerOptions options;
  // Declared first, released last: the mutex outlives the window and the embedding.
  std::unique_ptr<SingleInstance> singleInstance;
  std::unique_ptr<DesktopEmbedding> embedding;
  // Holds a reference to the embedding, so it is declared after it and destroyed before it, even
  // if construction throws halfway.
  std::unique_ptr<RunnerWindow> window;
  std::unique_ptr<AppMethodChannel> interimClose;
  bool primary = false;
};

DesktopRunner::DesktopRunner(RunnerOptions options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.options = std::move(options);
  s.singleInstance = std::make_unique<SingleInstance>(s.options.singleInstanceMutexName, s.options.activateMessageName);
  if (s.singleInstance->acquire() == SingleInstance::Role::secondary) {
    if (!s.singleInstance->activateExisting()) {
      qCWarning(lcRunner) << "another instance runs but did not take the activation";
    }
    return;
  }
  s.primary = true;
  if (s.options.onPrimary) {
    s.options.onPrimary();
  }

  s.embedding = std::make_unique<DesktopEmbedding>();
  // Threads and settings are set before registration, when a plug-in may already install handlers
  // and read its settings.
  for (const std::string& channel : s.options.workerChannels) {
    s.embedding->setChannelThread(channel, BRISVALE_DESKTOP_THREAD_WORKER);
  }
  for (const auto& [name, value] : s.options.pluginSettings) {
    s.embedding->setPluginSetting(name, value);
  }

  s.window = std::make_unique<RunnerWindow>(*s.embedding);
  s.window->setWindowTitle(s.options.windowTitle);
  s.window->resize(s.options.windowSize);
  // The handle and the backend are in place before the plug-ins register, so a registration
  // function can already use the window.
  s.embedding->setWindowHandle(s.window->nativeHandle());
  s.window->installBackend();

  const std::wstring activateName = s.options.activateMessageName.toStdWString();
  // The same name gives the same message number in each process of the session; 0 means failure,
  // and the listener then posts nothing.
  const UINT activateMessage = RegisterWindowMessageW(activateName.c_str());
  RunnerWindow* windowPointer = s.window.get();
  s.singleInstance->listen([windowPointer, activateMessage] {
    if (activateMessage != 0) {
      windowPointer->postWindowMessage(activateMessage, 0, 0);
    }
  });

  for (const PluginRegistration& plugin : s.options.plugins) {
    if (plugin.registerFunction != nullptr) {
      s.embedding->registerPlugin(plugin.name, plugin.registerFunction);
    }
  }

  // Installed before onStarted, so a handler the application sets there on the same channel
  // replaces this one and not the reverse.
  if (s.options.interimCloseAnswer) {
    s.interimClose = installInterimCloseAnswer(*s.embedding, *s.options.interimCloseAnswer);
  }

  if (s.options.onStarted) {
    s.options.onStarted(*s.window, *s.embedding);
  }
  if (s.options.showWindow) {
    s.window->show();
  }
}

DesktopRunner::~DesktopRunner() {
  State& s = *state_;
  if (!s.primary) {
    return;
  }
  // Plug-ins go first (their destruction handlers), the worker is joined, pending calls answered.
  s.embedding->shutdown();
  // Kept until shutdown has finished, since plug-ins being destroyed can still make window calls.
  s.window->uninstallBackend();
  s.interimClose.reset();
  if (s.options.onShutdown) {
    s.options.onShutdown();
  }
  s.window.reset();
  s.embedding.reset();
}

bool DesktopRunner::isPrimary() const { return state_->primary; }

QMainWindow* DesktopRunner::window() const { return state_->window.get(); }

DesktopEmbedding* DesktopRunner::embedding() const { return state_->embedding.get(); }

int runDesktopApplication(int argc, char** argv, const RunnerOptions& options) {
  std::unique_ptr<QApplication> ownApplication;
  // A running application is used but not owned. One made here is declared before the runner, so
  // it still exists when the runner's destructor tears the window down after exec() returns.
  if (QCoreApplication::instance() == nullptr) {
    ownApplication = std::make_unique<QApplication>(argc, argv);
  }
  DesktopRunner runner(options);
  if (!runner.isPrimary()) {
    return 0;
  }
  return QCoreApplication::exec();
}

}  // namespace platform
