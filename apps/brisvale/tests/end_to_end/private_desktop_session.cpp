/*
 * Brings up three helper processes one after another and keeps each as a child that can be
 * stopped. A stage succeeds only once its process has announced itself: the display and the
 * session bus print one line that becomes part of the session's state, the launcher is asked over
 * D-Bus. Later stages read what earlier ones stored, since the launcher's environment is built
 * from the display and the bus address, so the order is fixed. One time budget is handed down
 * through the stages, and a failure carries what the process wrote to its log.
 */
#include "private_desktop_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <csignal>

#include <sys/prctl.h>

#include "platform/testing/wait_until.h"

namespace brisvale::testing {

namespace {

using std::chrono::milliseconds;

// Serves as both the bus name waited for and the interface name of the GetAddress call.
const QString kBusLauncherService = QStringLiteral("org.a11y.Bus");

// What a part wrote on its error channel (a file: a pipe nobody reads could fill and stall
// it), for a failure message.
std::string errorsIn(const QString& log) {
  // A log that can't be opened counts as an empty one, so the caller's failure message simply ends
  // without the extra part.
  QFile file(log);
  const QString errors = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
  return errors.isEmpty() ? std::string() : "; it said: " + errors.toStdString();
}

// Turns the shared deadline into the next step's timeout: with 30 s given and 4 s used, the next
// step gets 26000 ms. An expired deadline gives 0, never a negative number.
milliseconds remaining(const QDeadlineTimer& deadline) {
  return milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

// The first line the process writes on its output, once written; none when it ends first or
// the time is up.
std::optional<QString> firstLine(QProcess& process, milliseconds timeout) {
  // Also ends when the process exits, so a program that fails at once is reported at once and
  // doesn't use up the whole timeout.
  const bool seen = platform::testing::waitUntil(
      [&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, timeout);
  // Asks for the line again, not for the process state: a line written just before the exit still
  // counts, while text without its newline does not.
  if (!seen || !process.canReadLine()) return std::nullopt;
  return QString::fromLocal8Bit(process.readLine()).trimmed();
}

// The program the session bus would start for the accessibility bus, from at-spi2-core's
// service file (its place differs between distributions).
QString busLauncherProgram() {
  const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                              QStringLiteral("dbus-1/services/org.a11y.Bus.service"));
  QFile service(file);
  if (file.isEmpty() || !service.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  // Takes the program alone from the Exec line, as startBusLauncher() passes arguments of its own.
  // "Exec=" is five characters, so "Exec=/usr/libexec/launcher --flag" gives
  // "/usr/libexec/launcher".
  while (!service.atEnd()) {
    const QString line = QString::fromUtf8(service.readLine()).trimmed();
    if (line.startsWith(QLatin1String("Exec="))) return line.mid(5).section(u' ', 0, 0);
  }
  return QString();
}

// Does nothing for a part that was never started, so a partly started desktop can be torn down
// too. The polite SIGTERM gets 5 s before the kill, which makes 10 s the longest wait per part.
void stop(std::unique_ptr<QProcess>& process) {
  if (!process) return;
  if (process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
  process.reset();
}

// Starts a part of the desktop, which ends with this process too.
::testing::AssertionResult launch(QProcess& process, const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment, const QString& log) {
  // Set before start(), as QProcess applies these settings only when it launches. Separate
  // channels keep error text out of the output, where firstLine() expects the display number or
  // bus address.
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(log);
  process.setProcessEnvironment(environment);
  // The desktop ends with the test, also when the test is killed.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // The modifier runs in the child between fork and exec, so it may only make async-signal-safe
  // calls. Linux ties the death signal to the thread that created the child: the thread calling
  // this must live as long as the desktop is needed.
  process.start(program, arguments);
  // This wait has its own 10 s limit and isn't cut down to what is left of start()'s budget.
  if (!process.waitForStarted(10000)) {
    return ::testing::AssertionFailure() << "cannot start " << program.toStdString() << ": "
                                         << process.errorString().toStdString();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

PrivateDesktopSession::PrivateDesktopSession() = default;

// The launcher is a client of the session bus, so it goes first. The temporary folder is a member
// and is removed only after this body, when no process uses the logs and sockets in it any more.
PrivateDesktopSession::~PrivateDesktopSession() {
  stop(busLauncher_);
  stop(sessionBus_);
  stop(xvfb_);
}

::testing::AssertionResult PrivateDesktopSession::start(milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  if (!folder_.isValid()) return ::testing::AssertionFailure() << "no temporary folder for the desktop";
  const QString runtime = folder_.filePath(QStringLiteral("run"));
  // The XDG rules want the runtime folder to be accessible to its owner alone, hence mode 0700.
  if (!QDir().mkpath(runtime) ||
      !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
    return ::testing::AssertionFailure() << "cannot make the runtime folder " << runtime.toStdString();
  }

  // All three programs are looked up before the first is started, so a missing package fails
  // without leaving anything running.
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  const QString launcher = busLauncherProgram();
  if (xvfb.isEmpty()) return ::testing::AssertionFailure() << "Xvfb is not installed (Debian package xvfb)";
  if (dbusDaemon.isEmpty()) {
    return ::testing::AssertionFailure() << "dbus-daemon is not installed (Debian package dbus-daemon)";
  }
  if (launcher.isEmpty() || !QFile::exists(launcher)) {
    return ::testing::AssertionFailure() << "at-spi2-core's bus launcher is not installed (Debian package "
                                            "at-spi2-core: dbus-1/services/org.a11y.Bus.service and its program)";
  }
  if (auto started = startDisplay(xvfb, remaining(deadline)); !started) return started;
  if (auto started = startSessionBus(dbusDaemon, remaining(deadline)); !started) return started;
  return startBusLauncher(launcher, remaining(deadline));
}

QProcessEnvironment PrivateDesktopSession::environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Inherited values would lead the client back to the machine's own desktop: its Wayland display,
  // its X credentials, its accessibility bus or its session manager.
  for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER"}) {
    environment.remove(QLatin1String(name));
  }
  // Filled in by startDisplay() and startSessionBus(); before those succeed both values are empty.
  environment.insert(QStringLiteral("DISPLAY"), display_);
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress_);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("run")));
  // Settings stay in memory: nothing of the machine's desktop settings is read or written.
  environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
  // Replaces any inherited platform choice, as Xvfb can only be reached over X11.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  return environment;
}

::testing::AssertionResult PrivateDesktopSession::startDisplay(const QString& program, milliseconds timeout) {
  xvfb_ = std::make_unique<QProcess>();
  // -displayfd: Xvfb takes a free display number and writes it once it takes connections.
  const QStringList arguments{
      QStringLiteral("-displayfd"),   QStringLiteral("1"),         QStringLiteral("-screen"), QStringLiteral("0"),
      QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")};
  const QString log = folder_.filePath(QStringLiteral("xvfb.log"));
  if (auto launched = launch(*xvfb_, program, arguments, QProcessEnvironment::systemEnvironment(), log); !launched) {
    return launched;
  }
  // Descriptor 1 in the arguments is standard output, which is why the number arrives as the first
  // line.
  const std::optional<QString> number = firstLine(*xvfb_, timeout);
  bool isNumber = false;
  // The conversion only checks the text; the text itself is used below, so "99" becomes ":99".
  if (number) number->toInt(&isNumber);
  if (!isNumber) {
    return ::testing::AssertionFailure() << "Xvfb gave no display number" << errorsIn(log);
  }
  display_ = u':' + *number;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivateDesktopSession::startSessionBus(const QString& program, milliseconds timeout) {
  // The session bus of this desktop alone: no service files, so no service of the machine is
  // started on it, and it listens in the session's folder.
  const QString config = folder_.filePath(QStringLiteral("session.conf"));
  QFile file(config);
  // The path goes into XML, where an ampersand in it would make the configuration invalid.
  const QString listen = folder_.filePath(QStringLiteral("bus")).toHtmlEscaped();
  // The steps run left to right and stop at the first failure. The folder must exist before the
  // daemon starts, because unix:dir makes it create a socket with a name of its own choosing
  // inside.
  if (!QDir().mkpath(folder_.filePath(QStringLiteral("bus"))) || !file.open(QIODevice::WriteOnly) ||
      file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n"
                                "  <type>session</type>\n"
                                "  <listen>unix:dir=%1</listen>\n"
                                "  <auth>EXTERNAL</auth>\n"
                                "  <policy context=\"default\">\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n"
                                "    <allow own=\"*\"/>\n"
                                "  </policy>\n"
                                "</busconfig>\n")
                     .arg(listen)
                     .toUtf8()) < 0) {
    return ::testing::AssertionFailure() << "cannot write the session bus's configuration " << config.toStdString();
  }
  // Flushes the buffered text to disk before the daemon reads it.
  file.close();
  sessionBus_ = std::make_unique<QProcess>();
  // Without --nofork the daemon would detach, and the QProcess would no longer track or stop it.
  // The address has to be printed because the socket's name isn't known beforehand.
  const QStringList arguments{QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                              QStringLiteral("--nopidfile"), QStringLiteral("--print-address")};
  const QString log = folder_.filePath(QStringLiteral("session-bus.log"));
  if (auto launched = launch(*sessionBus_, program, arguments, QProcessEnvironment::systemEnvironment(), log);
      !launched) {
    return launched;
  }
  const std::optional<QString> address = firstLine(*sessionBus_, timeout);
  if (!address || address->isEmpty()) {
    return ::testing::AssertionFailure() << "the session bus gave no address" << errorsIn(log);
  }
  sessionBusAddress_ = *address;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivateDesktopSession::startBusLauncher(const QString& program, milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  busLauncher_ = std::make_unique<QProcess>();
  // The accessibility bus at once, marked as on (as when a screen reader runs).
  const QStringList arguments{QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")};
  const QString log = folder_.filePath(QStringLiteral("bus-launcher.log"));
  if (auto launched = launch(*busLauncher_, program, arguments, environment(), log); !launched) return launched;

  // QtDBus keeps connections by name for the whole process, so a unique name stops two sessions
  // from sharing one. Failures below are stored in the result instead of returned, so that the
  // disconnect at the end is always reached.
  const QString name = QStringLiteral("desktop-session-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  {
    QDBusConnection bus = QDBusConnection::connectToBus(sessionBusAddress_, name);
    if (!bus.isConnected()) {
      result = ::testing::AssertionFailure()
               << "cannot reach the session bus: " << bus.lastError().message().toStdString();
    } else if (!platform::testing::waitUntil(
                   [&] {
                     // The wait is over when the launcher has exited or owns its name. Both make
                     // waitUntil() succeed, so the state is checked once more afterwards to tell
                     // them apart.
                     return busLauncher_->state() == QProcess::NotRunning ||
                            bus.interface()->isServiceRegistered(kBusLauncherService).value();
                   },
                   remaining(deadline)) ||
               busLauncher_->state() == QProcess::NotRunning) {
      result = ::testing::AssertionFailure() << "the bus launcher did not come up on the session bus" << errorsIn(log);
    } else {
      const QDBusMessage ask = QDBusMessage::createMethodCall(kBusLauncherService, QStringLiteral("/org/a11y/bus"),
                                                              kBusLauncherService, QStringLiteral("GetAddress"));
      // At least 1 ms, since a timeout of -1 would mean the library's default and not the time
      // left.
      const QDBusMessage reply =
          bus.call(ask, QDBus::Block, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
      // value(0) gives an empty string for a reply without arguments, which the check below then
      // rejects.
      accessibilityBusAddress_ = reply.arguments().value(0).toString();
      if (reply.type() != QDBusMessage::ReplyMessage || accessibilityBusAddress_.isEmpty()) {
        result = ::testing::AssertionFailure()
                 << "the bus launcher gives no accessibility bus: " << reply.errorMessage().toStdString()
                 << errorsIn(log);
      }
    }
  }
  // Comes after the inner block, so the local connection object has already let go of the
  // connection when its name is dropped.
  QDBusConnection::disconnectFromBus(name);
  return result;
}

}  // namespace brisvale::testing
