// The real client as the program starts it (the runner, the native plug-in, the start-up
// steps, the root with the client's seams), with a probe that follows it from inside and says
// what it sees on standard output, one line per step:
//   "ready minimised=1"         the close coordinator is installed, the plug-in's facts are in
//                               the single-instance record, and the probe minimised the window;
//   "activated minimised=0 visible=1"
//                               a second start was handed over: the coordinator marked it and
//                               the plug-in had brought the window back;
//   "asked <title>"             the probe pressed the window's close button and the question
//                               opened; it answers "退出程序";
//   "exit <code>"               the program ended;
//   "left <count>"              how many of the tasks it started had not ended by then.

#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <string>

#include "app/app_main.h"
#include "client_run_options.h"
#include "pages/window_close/windows_window_close_coordinator.h"
#include "platform/async/spawn.h"
#include "services/windows/windows_single_instance_diagnostics.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const char* flag(bool value) { return value ? "1" : "0"; }

// Steps through what the probe waits for, one look every few milliseconds.
class Probe final : public QObject {
 public:
  explicit Probe(brisvale::VpnRoot& root) : QObject(&root), root_(&root) {
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start(10);
  }

 private:
  void look() {
    QWidget* window = root_->window();
    const auto& record = brisvale::WindowsSingleInstanceDiagnostics::instance();
    switch (step_) {
      case 0: {
        const auto* coordinator =
            dynamic_cast<const brisvale::WindowsWindowCloseCoordinator*>(root_->closeCoordinator());
        const auto facts = record.snapshotFields();
        if (coordinator == nullptr || !coordinator->isInstalled() || !facts ||
            !facts->contains("single_instance_enabled")) {
          return;
        }
        window->showMinimized();
        say(std::string("ready minimised=") + flag(window->isMinimized()));
        ++step_;
        return;
      }
      case 1:
        if (!record.secondInstanceDetected()) return;
        say(std::string("activated minimised=") + flag(window->isMinimized()) +
            " visible=" + flag(window->isVisible()));
        ++step_;
        window->close();  // the close button: held by the plug-in, handed to the coordinator
        return;
      case 2: {
        auto* dialog = qobject_cast<brisvale::AppConfirmDialog*>(root_->overlays().topModalContent());
        if (dialog == nullptr) return;
        say("asked " + dialog->titleLabel().text().toStdString());
        ++step_;
        if (auto* exit = dialog->findChild<QPushButton*>(QStringLiteral("appConfirmDialog.destructive"))) exit->click();
        return;
      }
      default:
        return;
    }
  }

  QPointer<brisvale::VpnRoot> root_;
  QTimer timer_;
  int step_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  brisvale::AppRunOptions options = brisvale::clientRunOptions();
  options.onRootShown = [](brisvale::VpnRoot& root) { new Probe(root); };
  const int code = brisvale::runApplication(argc, argv, std::move(options));
  say("exit " + std::to_string(code));
  say("left " + std::to_string(platform::runningSpawnedTasks()));
  return code;
}
