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

Q_LOGGING_CATEGORY(lcRunner, "brisvale.platform.runner", QtWarningMsg)

namespace platform {

namespace {

// Answers every call on the window channel with null; a close request with the answer method.
std::unique_ptr<AppMethodChannel> installInterimCloseAnswer(DesktopEmbedding& embedding,
                                                            const InterimCloseAnswer& answer) {
  auto channel = std::make_unique<AppMethodChannel>(embedding.appMessenger(), answer.channel);
  AppMethodChannel* raw = channel.get();
  channel->setMethodCallHandler([raw, answer](MethodCall call) -> QCoro::Task<EncodableValue> {
    if (textOf(call.methodName()) == answer.requestMethod) {
      spawn(raw->invoke(answer.answerMethod), answer.answerMethod);
    }
    co_return EncodableValue();
  });
  return channel;
}

}  // namespace

int runDesktopApplication(int argc, char** argv, const RunnerOptions& options) {
  std::unique_ptr<QApplication> ownApplication;
  if (QCoreApplication::instance() == nullptr) {
    ownApplication = std::make_unique<QApplication>(argc, argv);
  }

  SingleInstance singleInstance(options.singleInstanceMutexName, options.activateMessageName);
  if (singleInstance.acquire() == SingleInstance::Role::secondary) {
    if (!singleInstance.activateExisting()) {
      qCWarning(lcRunner) << "another instance runs but did not take the activation";
    }
    return 0;
  }

  int exitCode = 0;
  {
    DesktopEmbedding embedding;
    for (const std::string& channel : options.workerChannels) {
      embedding.setChannelThread(channel, BRISVALE_DESKTOP_THREAD_WORKER);
    }
    for (const auto& [name, value] : options.pluginSettings) {
      embedding.setPluginSetting(name, value);
    }

    auto window = std::make_unique<RunnerWindow>(embedding);
    window->setWindowTitle(options.windowTitle);
    window->resize(options.windowSize);
    embedding.setWindowHandle(window->nativeHandle());
    window->installBackend();

    const std::wstring activateName = options.activateMessageName.toStdWString();
    const UINT activateMessage = RegisterWindowMessageW(activateName.c_str());
    RunnerWindow* windowPointer = window.get();
    singleInstance.listen([windowPointer, activateMessage] {
      if (activateMessage != 0) {
        windowPointer->postWindowMessage(activateMessage, 0, 0);
      }
    });

    for (const PluginRegistration& plugin : options.plugins) {
      if (plugin.registerFunction != nullptr) {
        embedding.registerPlugin(plugin.name, plugin.registerFunction);
      }
    }

    std::unique_ptr<AppMethodChannel> interimClose;
    if (options.interimCloseAnswer) {
      interimClose = installInterimCloseAnswer(embedding, *options.interimCloseAnswer);
    }

    if (options.onStarted) {
      options.onStarted(*window, embedding);
    }
    if (options.showWindow) {
      window->show();
    }

    exitCode = QCoreApplication::exec();

    // Plug-ins go first (their destruction handlers), the worker is joined, pending calls answered.
    embedding.shutdown();
    window->uninstallBackend();
    interimClose.reset();
    if (options.onShutdown) {
      options.onShutdown();
    }
    window.reset();
  }
  return exitCode;
}

}  // namespace platform
