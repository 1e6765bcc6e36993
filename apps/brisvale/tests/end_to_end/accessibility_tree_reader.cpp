// accessibility_tree_reader --pid <process id> [--timeout-ms <ms>]
//
// Reads the accessible tree of one application from the accessibility bus, as a screen reader
// does: asks the session bus's bus launcher for the accessibility bus, finds the application
// of that process among the registry's children, then walks its tree and prints every node
// (accessible_node_record.h, one a line: also whether its parent and index agree with where the
// walk found it) on standard output. An application that is not registered yet is waited for
// (the registry announces each new one) until the time is up. The children of a node that is
// not showing are left out. Exit status: 0 read, 2 no accessibility
// bus, 3 the application did not register in time, 4 a call failed or the time is up; the
// reason on standard error.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <optional>

#include "accessible_node_record.h"
#include "platform/testing/wait_until.h"

namespace {

struct ObjectRef {
  QString service;
  QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectRef& ref) {
  argument.beginStructure();
  argument << ref.service << ref.path;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectRef& ref) {
  argument.beginStructure();
  argument >> ref.service >> ref.path;
  argument.endStructure();
  return argument;
}

}  // namespace

Q_DECLARE_METATYPE(ObjectRef)

namespace {

using brisvale::testing::AccessibleNodeRecord;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr int kShowingState = 25;  // ATSPI_STATE_SHOWING
// A tree this large is a walk gone wrong (a cycle), not a screen.
constexpr int kMaxNodes = 20000;

enum ExitCode { kRead = 0, kNoBus = 2, kNotRegistered = 3, kFailed = 4 };

struct Failure {
  ExitCode code;
  QString reason;
};

// Counts the registry's announcements that its list of applications changed.
class RegistryChanges final : public QObject {
  Q_OBJECT

 public:
  explicit RegistryChanges(QDBusConnection bus) {
    subscribed_ = bus.connect(kRegistry, kRootPath, QStringLiteral("org.a11y.atspi.Event.Object"),
                              QStringLiteral("ChildrenChanged"), this, SLOT(changed()));
  }
  bool subscribed() const { return subscribed_; }
  int count() const { return count_; }

 private Q_SLOTS:
  void changed() { ++count_; }

 private:
  bool subscribed_ = false;
  int count_ = 0;
};

class Reader final {
 public:
  Reader(QDBusConnection bus, QDeadlineTimer deadline) : bus_(std::move(bus)), deadline_(deadline) {}

  // The reply's arguments; a failure when the call fails or the time is up.
  QList<QVariant> call(const ObjectRef& ref, const QString& interface, const QString& method,
                       const QList<QVariant>& arguments = {}) {
    if (deadline_.hasExpired()) throw Failure{kFailed, QStringLiteral("the time is up")};
    QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, static_cast<int>(deadline_.remainingTime()));
    if (reply.type() != QDBusMessage::ReplyMessage) {
      throw Failure{kFailed, QStringLiteral("%1.%2 on %3 %4: %5")
                                 .arg(interface, method, ref.service, ref.path.path(), reply.errorMessage())};
    }
    return reply.arguments();
  }

  // One property of the accessible, asked for alone as screen readers do (the toolkit's bridge
  // answers Get, not GetAll).
  QString property(const ObjectRef& ref, const QString& name) {
    const QList<QVariant> reply =
        call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {kAccessible, name});
    return qvariant_cast<QDBusVariant>(reply.value(0)).variant().toString();
  }

  QList<ObjectRef> children(const ObjectRef& ref) {
    const QList<QVariant> reply = call(ref, kAccessible, QStringLiteral("GetChildren"));
    QList<ObjectRef> refs;
    if (!reply.isEmpty()) qvariant_cast<QDBusArgument>(reply.first()) >> refs;
    return refs;
  }

  // The registered application whose connection belongs to the process.
  std::optional<ObjectRef> application(uint pid) {
    for (const ObjectRef& ref : children(ObjectRef{kRegistry, QDBusObjectPath(kRootPath)})) {
      const QDBusReply<uint> owner = bus_.interface()->servicePid(ref.service);
      if (owner.isValid() && owner.value() == pid) return ref;
    }
    return std::nullopt;
  }

  // The application once registered: looked for now and after each change the registry
  // announces, until the time is up.
  std::optional<ObjectRef> awaitApplication(uint pid) {
    const RegistryChanges changes(bus_);
    if (!changes.subscribed()) {
      throw Failure{kFailed, QStringLiteral("cannot watch the registry: ") + bus_.lastError().message()};
    }
    int seen = -1;
    std::optional<ObjectRef> found;
    platform::testing::waitUntil(
        [&] {
          if (changes.count() == seen) return false;
          seen = changes.count();
          found = application(pid);
          return found.has_value();
        },
        std::chrono::milliseconds(std::max<qint64>(deadline_.remainingTime(), 0)));
    return found;
  }

  // Whether the node names `parent` as its parent and `index` as its place there, as a reader
  // moving up or to a sibling asks.
  bool isPlaced(const ObjectRef& ref, const ObjectRef& parent, int index) {
    const QList<QVariant> at = call(ref, kAccessible, QStringLiteral("GetIndexInParent"));
    const QList<QVariant> reply = call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                       {kAccessible, QStringLiteral("Parent")});
    ObjectRef named;
    qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.value(0)).variant()) >> named;
    return at.value(0).toInt() == index && named.service == parent.service && named.path == parent.path;
  }

  // `parent` and `index`: where the walk found the node (none for the application).
  void walk(const ObjectRef& ref, int depth, const std::optional<ObjectRef>& parent = std::nullopt, int index = 0) {
    if (++visited_ > kMaxNodes) throw Failure{kFailed, QStringLiteral("more than %1 nodes").arg(kMaxNodes)};
    AccessibleNodeRecord record;
    record.depth = depth;
    if (parent) record.placed = isPlaced(ref, *parent, index);
    record.name = property(ref, QStringLiteral("Name"));
    record.description = property(ref, QStringLiteral("Description"));
    record.role = call(ref, kAccessible, QStringLiteral("GetRoleName")).value(0).toString();
    QList<uint> states;
    const QList<QVariant> stateReply = call(ref, kAccessible, QStringLiteral("GetState"));
    if (!stateReply.isEmpty()) qvariant_cast<QDBusArgument>(stateReply.first()) >> states;
    record.showing = states.size() > kShowingState / 32 && (states[kShowingState / 32] >> (kShowingState % 32)) & 1U;
    const QStringList interfaces = call(ref, kAccessible, QStringLiteral("GetInterfaces")).value(0).toStringList();
    if (interfaces.contains(kText)) {
      record.text = call(ref, kText, QStringLiteral("GetText"), {0, -1}).value(0).toString();
    }
    std::fputs(brisvale::testing::toRecordLine(record).append('\n').constData(), stdout);
    // The application itself has no state of its own worth pruning on.
    if (depth > 0 && !record.showing) return;
    const QList<ObjectRef> found = children(ref);
    for (int i = 0; i < found.size(); ++i) walk(found[i], depth + 1, ref, i);
  }

 private:
  QDBusConnection bus_;
  QDeadlineTimer deadline_;
  int visited_ = 0;
};

ExitCode fail(ExitCode code, const QString& reason) {
  std::fprintf(stderr, "accessibility_tree_reader: %s\n", qPrintable(reason));
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qDBusRegisterMetaType<ObjectRef>();
  qDBusRegisterMetaType<QList<ObjectRef>>();
  const QStringList args = QCoreApplication::arguments();
  const qsizetype pidAt = args.indexOf(QStringLiteral("--pid"));
  const qsizetype timeoutAt = args.indexOf(QStringLiteral("--timeout-ms"));
  bool pidOk = false;
  const uint pid = pidAt > 0 ? args.value(pidAt + 1).toUInt(&pidOk) : 0;
  if (!pidOk) return fail(kFailed, QStringLiteral("usage: accessibility_tree_reader --pid <id> [--timeout-ms <ms>]"));
  const qint64 timeoutMs = timeoutAt > 0 ? args.value(timeoutAt + 1).toLongLong() : 10000;
  const QDeadlineTimer deadline(timeoutMs > 0 ? timeoutMs : 10000);

  const QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) return fail(kNoBus, QStringLiteral("no session bus: ") + session.lastError().message());
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const QDBusMessage address = session.call(ask, QDBus::Block, static_cast<int>(deadline.remainingTime()));
  if (address.type() != QDBusMessage::ReplyMessage || address.arguments().value(0).toString().isEmpty()) {
    return fail(kNoBus, QStringLiteral("the bus launcher gives no accessibility bus: ") + address.errorMessage());
  }
  const QDBusConnection bus =
      QDBusConnection::connectToBus(address.arguments().value(0).toString(), QStringLiteral("accessibility"));
  if (!bus.isConnected()) {
    return fail(kNoBus, QStringLiteral("cannot connect to the accessibility bus: ") + bus.lastError().message());
  }

  Reader reader(bus, deadline);
  try {
    const std::optional<ObjectRef> application = reader.awaitApplication(pid);
    if (!application) {
      return fail(kNotRegistered, QStringLiteral("no application of process %1 registered on the bus").arg(pid));
    }
    reader.walk(*application, 0);
  } catch (const Failure& failure) {
    std::fflush(stdout);
    return fail(failure.code, failure.reason);
  }
  std::fflush(stdout);
  return kRead;
}

#include "accessibility_tree_reader.moc"
