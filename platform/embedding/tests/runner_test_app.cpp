// The runner with the fake window plug-in, for tests that need separate processes.
// Prints one line per event: "primary", "started", "activated", "close-requested", then the
// plug-in's own.
// --answer-close: the application answers a close request with completeClose (otherwise the
//                 runner's interim answer does);
// --quit-after-activation: an activation also ends the program.

#include <QCoreApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>
#include <memory>

#include "fake_window_plugin.h"
#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/runner/desktop_runner.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Output to a pipe is buffered in blocks, so without the flush a waiting test would not see the
  // line until much later, and a killed program would lose it.
  std::fflush(stdout);
}

// Starts at 1 to skip the program name. Arguments are compared whole, and unknown ones are
// ignored.
bool hasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return true;
  }
  return false;
}

// The callers drop the task, so an exception leaving this coroutine would go unnoticed. It is
// printed as a line instead.
QCoro::Task<void> completeClose(platform::AppMethodChannel* channel) {
  try {
    co_await channel->invoke(QStringLiteral("completeClose"));
  } catch (const std::exception& error) {
    say(std::string("completeClose failed: ") + error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool quitAfterActivation = hasFlag(argc, argv, "--quit-after-activation");
  // Quitting after an activation goes through the application's channel, which exists only when
  // answerClose is set, so the one flag implies the other.
  const bool answerClose = hasFlag(argc, argv, "--answer-close") || quitAfterActivation;
  // Set before the runner starts, so that the plug-in's first event is printed too.
  platform::fakeWindowPluginLog().echo = [](const std::string& event) { say("plugin: " + event); };

  std::unique_ptr<platform::AppMethodChannel> window;
  platform::RunnerOptions options;
  options.windowTitle = QStringLiteral("runner test");
  options.plugins = {{"fake_window", &platform::FakeWindowPluginRegisterWithRegistrar}};
  options.interimCloseAnswer = platform::InterimCloseAnswer{QStringLiteral("test/window")};
  options.onPrimary = [] { say("primary"); };
  options.onStarted = [&](QMainWindow&, platform::DesktopEmbedding& embedding) {
    if (answerClose) {
      window = std::make_unique<platform::AppMethodChannel>(embedding.appMessenger(), QStringLiteral("test/window"));
      platform::AppMethodChannel* channel = window.get();
      window->setMethodCallHandler(
          [channel, quitAfterActivation](platform::MethodCall call) -> QCoro::Task<platform::EncodableValue> {
            if (call.methodName() == "onExistingInstanceActivate") {
              say("activated");
              // Not awaited: the handler gives its own reply at once and does not wait for the
              // close to complete.
              if (quitAfterActivation) completeClose(channel);
            } else if (call.methodName() == "onCloseRequested") {
              say("close-requested");
              completeClose(channel);
            }
            co_return platform::EncodableValue();
          });
    }
    // Printed after the handler is in place, so a test that has seen this line can send an
    // activation without losing it.
    say("started");
  };
  // Releases the channel while the runner is still shutting down, not when main returns.
  options.onShutdown = [&] { window.reset(); };
  const int code = platform::runDesktopApplication(argc, argv, options);
  // Comes after the whole teardown, which is why the tests can expect "plugin: destroyed" above
  // it.
  say("exit " + std::to_string(code));
  return code;
}
