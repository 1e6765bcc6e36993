// The runner: single instance across processes, close and minimise through the delegates.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "fake_window_plugin.h"
#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/runner/desktop_runner.h"
#include "platform/embedding/runner/single_instance.h"
#include "platform/win32compat/win32compat.h"

namespace platform {
namespace {

// Gives each test a temporary runtime folder, named by BRISVALE_PIPE_DIR, so that the instances of
// one test find each other there and don't meet those of another run.
class EmbeddingRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    // Serves the code that runs inside this process, such as SingleInstance and
    // runDesktopApplication. Started programs get the same folder through the environment built in
    // startApp.
    qputenv("BRISVALE_PIPE_DIR", runtime_.path().toUtf8());
    resetFakeWindowPluginLog();
  }
  void TearDown() override { qunsetenv("BRISVALE_PIPE_DIR"); }

  // A copy of the test program with the fake plug-in, in this test's runtime folder.
  std::unique_ptr<QProcess> startApp(const QStringList& arguments) {
    // The caller owns the process. If a test stops early, QProcess's destructor kills a program
    // that is still running, so it does not linger.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BRISVALE_PIPE_DIR", runtime_.path());
    // Lets the program open its window on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    // Keeps error output out of the stream that the tests split into lines and compare.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(RUNNER_TEST_APP), arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  // Waits for a whole line equal to the given one. Output is collected in *seen, which the caller
  // passes again on the next wait, so a line that arrived during an earlier wait is found at once.
  static bool waitForLine(QProcess& process, const QByteArray& line, QByteArray* seen, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!seen->split('\n').contains(line)) {
      // Reads once more before giving up, since a program may print the line and exit between two
      // reads.
      if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
        *seen += process.readAllStandardOutput();
        return seen->split('\n').contains(line);
      }
      // Waits in short slices so that the deadline and the process state are looked at again even
      // when no output comes.
      process.waitForReadyRead(50);
      *seen += process.readAllStandardOutput();
    }
    return true;
  }

  RunnerOptions optionsWithFakePlugin() {
    RunnerOptions options;
    options.windowTitle = QStringLiteral("runner test");
    options.plugins = {{"fake_window", &FakeWindowPluginRegisterWithRegistrar}};
    // Names the channel on which the runner answers a held close when the application has no
    // handler there.
    options.interimCloseAnswer = InterimCloseAnswer{QStringLiteral("test/window")};
    return options;
  }

  QTemporaryDir runtime_{QDir::tempPath() + "/emb-runner-XXXXXX"};
};

TEST_F(EmbeddingRunner, SecondStartActivatesTheFirstAndExits) {
  // This flag also makes the program answer close requests itself, so the run ends without a
  // signal from the test.
  auto first = startApp({"--quit-after-activation"});
  QByteArray firstOut;
  ASSERT_TRUE(waitForLine(*first, "started", &firstOut)) << firstOut.constData();

  auto second = startApp({"--quit-after-activation"});
  ASSERT_TRUE(second->waitForFinished(10000));
  // Checked next to the exit code because that code means nothing after a crash.
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  const QByteArray secondOut = second->readAllStandardOutput();
  // The second program must neither take the primary role nor get as far as opening a window. It
  // got the same flag as the first, so only the order of starting sets the two apart.
  EXPECT_FALSE(secondOut.contains("primary")) << secondOut.constData();
  EXPECT_FALSE(secondOut.contains("started")) << secondOut.constData();

  // The first comes forward, reports the activation, then closes because the test asked it to.
  ASSERT_TRUE(waitForLine(*first, "activated", &firstOut)) << firstOut.constData();
  ASSERT_TRUE(first->waitForFinished(10000));
  // Collects what was printed between the last wait and the exit, including the teardown lines
  // compared below.
  firstOut += first->readAllStandardOutput();
  EXPECT_EQ(first->exitCode(), 0);
  const QList<QByteArray> lines = firstOut.split('\n');
  // Index 0 means that "primary" is the very first line, before any output of the plug-in.
  EXPECT_EQ(lines.indexOf("primary"), 0) << firstOut.constData();
  // The plug-in sees the activation first and passes it on to the application. On the way out the
  // close passes, then the plug-in is destroyed, then the runner returns.
  EXPECT_LT(lines.indexOf("plugin: activate"), lines.indexOf("activated"));
  EXPECT_LT(lines.indexOf("plugin: close passed"), lines.indexOf("plugin: destroyed"));
  EXPECT_LT(lines.indexOf("plugin: destroyed"), lines.indexOf("exit 0"));

  // With the first gone the mutex is free again.
  SingleInstance again(L"Local\\TarnwickVpnClientSingleInstance", "TarnwickVpnClientActivate");
  EXPECT_EQ(again.acquire(), SingleInstance::Role::primary);
}

TEST_F(EmbeddingRunner, AFirstInstanceThatDiedLeavesNothingInTheWay) {
  auto crashed = startApp({});
  QByteArray out;
  ASSERT_TRUE(waitForLine(*crashed, "started", &out)) << out.constData();
  ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
  ASSERT_TRUE(crashed->waitForFinished(5000));
  // SIGKILL leaves a process no chance to clean up, so the activation file must still be there.
  // Without it the rest of the test would prove nothing about leftovers.
  ASSERT_TRUE(QFile::exists(runtime_.path() + "/TarnwickVpnClientActivate"));  // left behind

  auto first = startApp({"--quit-after-activation"});
  QByteArray firstOut;
  ASSERT_TRUE(waitForLine(*first, "started", &firstOut)) << firstOut.constData();
  // Started without flags: had it become primary by mistake, it would keep running and the wait
  // for its end would fail. Its activation must reach the new first instance in spite of the old
  // file.
  auto second = startApp({});
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
  ASSERT_TRUE(waitForLine(*first, "activated", &firstOut)) << firstOut.constData();
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(EmbeddingRunner, ActivationWithoutAFirstInstanceGivesUpInTime) {
  // acquire() is never called and the folder is new, so nobody is there to answer. The call must
  // come back with false once its 200 ms are over.
  SingleInstance lonely(L"Local\\TarnwickVpnClientSingleInstance", "TarnwickVpnClientActivate");
  EXPECT_FALSE(lonely.activateExisting(std::chrono::milliseconds(200)));
}

// Close is held by the plug-in until the application answers; then exactly that close passes and
// the runner tears down the plug-in while the window is still there.
TEST_F(EmbeddingRunner, CloseIsHeldUntilTheApplicationAnswers) {
  RunnerOptions options = optionsWithFakePlugin();
  // Declared outside the callbacks because onStarted creates the channel and onShutdown releases
  // it, while the runner is still on the stack.
  std::unique_ptr<AppMethodChannel> channel;
  bool visibleWhileHeld = false;
  bool pluginGoneBeforeShutdownCallback = false;
  options.onStarted = [&](QMainWindow& window, DesktopEmbedding& embedding) {
    channel = std::make_unique<AppMethodChannel>(embedding.appMessenger(), "test/window");
    AppMethodChannel* raw = channel.get();
    QMainWindow* w = &window;
    channel->setMethodCallHandler([raw, w, &visibleWhileHeld](MethodCall call) -> QCoro::Task<EncodableValue> {
      if (call.methodName() == "onCloseRequested") {
        // Sampled before completeClose is sent, so it shows the window as it is while the close is
        // held.
        visibleWhileHeld = w->isVisible();
        co_await raw->invoke("completeClose");
      }
      co_return EncodableValue();
    });
    // The zero timer fires from the event loop, after onStarted has returned and with the handler
    // in place. With the window as context, the timer is dropped if the window goes first.
    QTimer::singleShot(0, w, [w] { w->close(); });
  };
  options.onShutdown = [&] {
    // Copies the flag at the moment of the callback. Read after the run, it would be true in
    // either order.
    pluginGoneBeforeShutdownCallback = fakeWindowPluginLog().destroyed;
    channel.reset();
  };
  // A writable array, because argv holds char* and a string literal does not convert to that. The
  // null at the end follows the convention for main.
  char name[] = "runner";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(runDesktopApplication(1, argv, options), 0);
  EXPECT_TRUE(visibleWhileHeld);
  EXPECT_TRUE(pluginGoneBeforeShutdownCallback);
  EXPECT_TRUE(fakeWindowPluginLog().windowLiveAtTeardown);
  // The whole log is compared, so a close that was held or passed twice would fail here as an
  // extra entry.
  EXPECT_EQ(fakeWindowPluginLog().snapshot(), (std::vector<std::string>{"close held", "close passed", "destroyed"}));
}

// Without an application handler the runner's interim answer lets the window close.
TEST_F(EmbeddingRunner, InterimAnswerClosesWhenTheApplicationDoesNot) {
  RunnerOptions options = optionsWithFakePlugin();
  // No channel is created here, so the close can be released by nothing but interimCloseAnswer.
  // The log must look the same as when the application answers.
  options.onStarted = [](QMainWindow& window, DesktopEmbedding&) {
    QTimer::singleShot(0, &window, [&window] { window.close(); });
  };
  char name[] = "runner";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(runDesktopApplication(1, argv, options), 0);
  EXPECT_EQ(fakeWindowPluginLog().snapshot(), (std::vector<std::string>{"close held", "close passed", "destroyed"}));
}

// The caller drops the returned task and the coroutine runs on by itself, so all three pointers
// must stay valid until it ends.
QCoro::Task<void> minimiseThenActivate(AppMethodChannel* channel, QMainWindow* window, std::vector<bool>* seen) {
  co_await channel->invoke("minimizeToBackground");
  // Sampled after the reply, when the plug-in has dealt with the request. The post that follows
  // does not wait, so the activation is handled later from the message queue.
  seen->push_back(window->isMinimized());
  // What a second start makes the first do: the registered message to the main window.
  PostMessageW(static_cast<HWND>(window->property("nativeHandle").value<void*>()),
               RegisterWindowMessageW(L"TarnwickVpnClientActivate"), 0, 0);
}

TEST_F(EmbeddingRunner, MinimiseAndActivateGoThroughTheWindowBackend) {
  RunnerOptions options = optionsWithFakePlugin();
  std::unique_ptr<AppMethodChannel> channel;
  std::vector<bool> minimized;
  options.onStarted = [&](QMainWindow& window, DesktopEmbedding& embedding) {
    // Stored on the window because the coroutine is given the window but not the embedding.
    window.setProperty("nativeHandle", QVariant::fromValue(embedding.windowHandle()));
    channel = std::make_unique<AppMethodChannel>(embedding.appMessenger(), "test/window");
    AppMethodChannel* raw = channel.get();
    QMainWindow* w = &window;
    channel->setMethodCallHandler([raw, w, &minimized](MethodCall call) -> QCoro::Task<EncodableValue> {
      if (call.methodName() == "onExistingInstanceActivate") {
        // The second sample: by the time the application hears of the activation, the window has
        // to be restored. Together with the first this gives {true, false}.
        minimized.push_back(w->isMinimized());
        // Ends the run; without it the event loop would go on and the test would not return.
        co_await raw->invoke("completeClose");
      }
      co_return EncodableValue();
    });
    QTimer::singleShot(0, w, [raw, w, &minimized] { minimiseThenActivate(raw, w, &minimized); });
  };
  options.onShutdown = [&] { channel.reset(); };
  char name[] = "runner";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(runDesktopApplication(1, argv, options), 0);
  EXPECT_EQ(minimized, (std::vector<bool>{true, false}));
  // There is no "close held" entry because completeClose is sent without a close request before
  // it.
  EXPECT_EQ(fakeWindowPluginLog().snapshot(), (std::vector<std::string>{"activate", "close passed", "destroyed"}));
}

}  // namespace
}  // namespace platform
