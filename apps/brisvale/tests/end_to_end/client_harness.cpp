/*
 * Runs the real client inside a test process, against simulators of its backend, probe targets and
 * tunnel service. The constructor redirects folders and process-wide settings into a temporary
 * folder and starts the simulators; signInBeforeStart may then store a credential, and start()
 * writes the preferences and makes the client. After that a test looks widgets up by key, acts on
 * them and waits, with settle() running the queued events after each action. The destructor takes
 * the client down first, waits for its background tasks and only then drops the simulators and
 * puts the settings back.
 */
#include "client_harness.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QUuid>

#include <cstdlib>
#include <utility>
#include <vector>

#include "app/app_main.h"
#include "app/vpn_root.h"
#include "client_run_options.h"
#include "controllers/vpn_connection_controller.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/wait_for.h"
#include "platform/http/http_client.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/storage/json_file_preference_store.h"
#include "platform/storage/memory_secret_store.h"
#include "screen_wait.h"
#include "services/app_config.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/device_identity_service.h"
#include "services/connectivity_probe_service.h"
#include "snack_bar_log.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/dedicated_store_area.h"
#include "tools/devstack/backend/support_area.h"
#include "tools/devstack/probe/probe_standins.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/tappable.h"

namespace brisvale::testing {

namespace {

// Where the client keeps its application data under XDG_DATA_HOME (its organisation and
// application names, as the start-up sets them).
const QString kAppDataPath = QStringLiteral("Tarnwick/brisvale");

// Why a press on the widget would do nothing, or empty when it takes one: a disabled control,
// or a tappable that has no action now (a row still loading, for instance).
QString pressRefusal(const QWidget& widget) {
  if (!widget.isEnabled()) {
    return QStringLiteral("is disabled");
  }
  // A widget that is not a Tappable gives null here, so for it the enabled check above is the
  // whole test.
  if (const auto* tappable = qobject_cast<const Tappable*>(&widget); tappable != nullptr && !tappable->hasAction()) {
    return QStringLiteral("has no action (inert)");
  }
  return {};
}

// Sets environment variables for the harness's life; the old values come back after it.
class ScopedEnvironment final {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    // Undone backwards, because a name set twice is saved twice: with X in place, setting A and
    // then B saves X, then A. Going back restores A first and X last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        qputenv(it->first.constData(), *it->second);
      } else {
        qunsetenv(it->first.constData());
      }
    }
  }

  void set(const char* name, const QString& value) {
    // The old value is saved before it is overwritten. An unset variable is kept as nullopt, so
    // the destructor removes it again instead of leaving it empty.
    saved_.emplace_back(QByteArray(name),
                        qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value.toUtf8());
  }

 private:
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// The client's scheduler lives as long as the process: its process-wide services keep it.
platform::Scheduler& processScheduler(double scale) {
  // Made by the first call with that call's scale and never deleted. A later call with another
  // scale gets the same scheduler and a test failure.
  static platform::RealScheduler* const scheduler = new platform::RealScheduler(scale);
  if (scheduler->scale() != scale) {
    ADD_FAILURE() << "one time scale per test process (" << scheduler->scale() << " already)";
  }
  return *scheduler;
}

// The probe's targets on the stand-ins, its backend check on the simulator.
ConnectivityProbeEndpoints probeEndpoints(const devstack::ProbeStandinServer& targets, const QString& backend) {
  ConnectivityProbeEndpoints endpoints;
  endpoints.healthUrl = backend + QStringLiteral("/health");
  endpoints.domesticSiteUrl = targets.origin() + QStringLiteral("/");
  endpoints.dnsHost = QStringLiteral("localhost");
  endpoints.ipEchoUrl = targets.origin() + QStringLiteral("/echo");
  endpoints.ipEchoLabel = QStringLiteral("ip_echo");
  endpoints.http204Url = targets.origin() + QStringLiteral("/generate_204");
  endpoints.http204Label = QStringLiteral("http_204");
  endpoints.firstGeoSource = QStringLiteral("ip_echo_geoip");
  endpoints.secondGeoUrl = targets.origin() + QStringLiteral("/geo2");
  endpoints.secondGeoSource = QStringLiteral("geo_ip_2");
  return endpoints;
}

// The probe's limits run on two clocks: the HTTP client's in real time, the client's own timers
// (the name lookup's limit, a request's bound from start to end) at the time scale. A minute of
// real time on both.
ConnectivityProbeTimings probeTimings(double timeScale) {
  // A scale of 0.05 gives 60 / 0.05 = 1200 s, which timers at that scale use up in one real
  // minute. The scale must be above zero.
  const auto limit =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(60.0 / timeScale));
  ConnectivityProbeTimings timings;
  timings.outboundRequestTimeout = timings.requestTimeout = timings.dnsTimeout = timings.geoTimeout = limit;
  return timings;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  // QFile does not create missing folders, so they are made first; if that fails, the open below
  // fails and the result is false. Empty bytes still make an empty file and give true.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The HTTP client is held by reference and must outlive the task. An answer without a token gives
// an empty string, which signInBeforeStart reports as a failure.
QCoro::Task<QString> loginToken(platform::HttpClient& client, platform::Json body) {
  const platform::HttpResponse response =
      co_await client.send(platform::HttpRequest::post(QStringLiteral("/api/auth/login")).withJson(std::move(body)));
  const platform::Json answer = response.decoded.json();
  co_return QString::fromStdString(answer.value("token", std::string()));
}

}  // namespace

// Everything around the client, in the order it is made; it goes in the reverse order.
struct ClientHarness::Stack {
  explicit Stack(double timeScale) : scheduler(processScheduler(timeScale)), useScheduler(scheduler) {}

  // Declared first and so destroyed last: the redirected variables stay in force until everything
  // below is gone.
  ScopedEnvironment environment;
  platform::Scheduler& scheduler;
  platform::ScopedScheduler useScheduler;
  platform::MemorySecretStore secrets{scheduler};
  // Declared after secrets, so the process-wide setting is withdrawn before the store it refers to
  // is destroyed.
  AuthTokenStore::ScopedProcessSecretStore useSecrets{secrets};
  devstack::BackendSimulator backend;
  // Owned by backend, which takes the area over in the harness's constructor; null until then.
  devstack::AccountArea* accounts = nullptr;
  devstack::ProbeStandinServer probeTargets;
  // This and the two overrides below are pointers because the harness's constructor makes them
  // later, when their options and the simulators' addresses are known.
  std::unique_ptr<devstack::TunnelServiceSimulator> tunnelService;
  std::unique_ptr<AppConfig::ScopedBackendOverride> useBackend;
  std::unique_ptr<ConnectivityProbeService::ScopedProcessProbeSetup> useProbeTargets;
};

ClientHarness::ClientHarness() : ClientHarness(Options{}) {}

ClientHarness::ClientHarness(Options options) : options_(std::move(options)) {
  // Returning here leaves stack_ null, which start() turns into a failure and the destructor
  // allows for.
  if (!folder_.isValid()) {
    ADD_FAILURE() << "no temporary folder for the client";
    return;
  }
  stack_ = std::make_unique<Stack>(options_.timeScale);
  Stack& s = *stack_;
  const QString root = folder_.path();
  // appDataFolder() builds its path from this same "/data" folder, so the two must change
  // together; otherwise start() would write the preferences where the client does not look.
  s.environment.set("XDG_DATA_HOME", root + QStringLiteral("/data"));
  s.environment.set("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
  s.environment.set("TMPDIR", root + QStringLiteral("/tmp"));
  s.environment.set("BRISVALE_PIPE_DIR", root + QStringLiteral("/pipes"));
  // An installation under PROGRAMFILES, laid out as on Windows.
  s.environment.set("PROGRAMFILES", root + QStringLiteral("/pf"));
  // Setting TMPDIR does not create the folder, and a temporary file cannot be opened in a missing
  // one.
  QDir().mkpath(root + QStringLiteral("/tmp"));
  // The file has no content; it serves only by being at this path.
  if (!writeFile(root + QStringLiteral("/pf/Tarnwick/service/TarnwickVpnService.exe"), QByteArray())) {
    ADD_FAILURE() << "cannot lay out the installation";
  }

  platform::testing::failTestOnUnexpectedRequests(s.backend.server());
  s.accounts = &s.backend.addArea(std::make_unique<devstack::AccountArea>());
  devstack::AccountArea* accounts = s.accounts;
  // The store area asks the account area whose token a request carries, so both agree on who is
  // signed in. The lambda holds a plain pointer to the account area, which the same backend owns.
  auto& store = s.backend.addArea(std::make_unique<devstack::DedicatedStoreArea>(
      [accounts](const QString& token) { return accounts->emailOfToken(token); }));
  store.seedSampleAccount(QString::fromLatin1(devstack::AccountArea::kAliceEmail));
  s.backend.addArea(std::make_unique<devstack::SupportArea>());

  // Port 0 lets the system pick a free port, so test processes running side by side do not
  // collide. The origin is read for the probe setup only after this call.
  if (!s.probeTargets.listen(0)) {
    ADD_FAILURE() << "probe stand-ins: " << s.probeTargets.errorString().toStdString();
  }
  devstack::TunnelServiceSimulator::Options tunnel;
  tunnel.controlSocket = true;  // the `sc` stand-in asks the simulator over it
  s.tunnelService = std::make_unique<devstack::TunnelServiceSimulator>(tunnel);
  std::string error;
  if (!s.tunnelService->start(&error)) {
    ADD_FAILURE() << "tunnel-service simulator: " << error;
  }
  s.useBackend =
      std::make_unique<AppConfig::ScopedBackendOverride>(s.backend.origin(), s.backend.clientConfiguration());
  s.useProbeTargets = std::make_unique<ConnectivityProbeService::ScopedProcessProbeSetup>(
      probeEndpoints(s.probeTargets, s.backend.origin()), probeTimings(options_.timeScale));

  // New for each harness. signInBeforeStart sends it with the login and start() stores it in the
  // preferences, so the credential and the client name the same device.
  deviceId_ = QStringLiteral("prod-windows-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ClientHarness::~ClientHarness() {
  // As the program ends: the runner (plug-ins, window), the container, the preference store.
  const bool made = client_ != nullptr;
  // The log was made on the root view's overlays, so it goes while the client still owns them.
  snackBars_.reset();
  client_.reset();
  if (stack_ && made) {
    // What the client left running (requests in flight, polls) ends before the stand-ins go,
    // so no request of it is still under way when the process ends: first with the backend
    // answering, then, for what still waits (a held answer, a stall), with it cut off.
    const platform::SpawnMark started = spawnedFrom_;
    // The mark was taken in start() just before the client was made, so tasks spawned earlier are
    // not waited for.
    const auto drained = [started] { return platform::runningSpawnedTasksSince(started) == 0; };
    const QString what = QStringLiteral("the client's background work to end");
    // The client is already gone, so on a timeout describeScreen() finds no root and says so
    // instead of touching the window.
    if (!waitUntil(drained, what, std::chrono::seconds(5))) {
      stack_->backend.setDown(true);
      const ::testing::AssertionResult ended = waitUntil(drained, what);
      if (!ended) {
        ADD_FAILURE() << ended.message() << " (" << platform::runningSpawnedTasksSince(started) << " still running)";
      }
    }
  }
  // Runs the events and deletions still queued while the simulators and process-wide settings they
  // may use are in place.
  settle();
  stack_.reset();
}

devstack::BackendSimulator& ClientHarness::backend() { return stack_->backend; }

devstack::AccountArea& ClientHarness::accounts() { return *stack_->accounts; }

devstack::TunnelServiceSimulator& ClientHarness::tunnelService() { return *stack_->tunnelService; }

devstack::ProbeStandinServer& ClientHarness::probeTargets() { return stack_->probeTargets; }

platform::MemorySecretStore& ClientHarness::secrets() { return stack_->secrets; }

QString ClientHarness::appDataFolder() const { return folder_.path() + QStringLiteral("/data/") + kAppDataPath; }

// Logs in over HTTP without the client and puts the token where the client will look for it, so
// that start() comes up signed in. It must run before start().
bool ClientHarness::signInBeforeStart(const QString& email, const QString& password) {
  if (client_) {
    ADD_FAILURE() << "signInBeforeStart after start()";
    return false;
  }
  platform::HttpClient http(platform::HttpClientOptions{
      .baseUrl = backend().origin(),
      .timeouts = {std::chrono::seconds(10), std::chrono::seconds(10), std::chrono::seconds(10)},
      .tls = backend().clientConfiguration(),
  });
  platform::Json body = platform::Json::object();
  body["account"] = email.toStdString();
  body["password"] = password.toStdString();
  body["device_id"] = deviceId_.toStdString();
  body["platform"] = "android";
  QString token;
  // An exception from the request or from the wait becomes a test failure and false, so a caller's
  // ASSERT_TRUE ends the test here rather than at a missing page later.
  try {
    token = platform::waitForTask(loginToken(http, std::move(body)), std::chrono::seconds(20));
  } catch (const std::exception& failure) {
    ADD_FAILURE() << "sign-in of " << email.toStdString() << " refused: " << failure.what();
    return false;
  }
  if (token.isEmpty()) {
    ADD_FAILURE() << "sign-in of " << email.toStdString() << " gave no credential";
    return false;
  }
  // This is the store that the stack installed for the whole process, and the name is the one
  // AuthTokenStore uses for its credential.
  secrets().seed(QString::fromLatin1(AuthTokenStore::kCredentialName), token);
  return true;
}

::testing::AssertionResult ClientHarness::start(std::chrono::milliseconds timeout) {
  // Static, so it outlives the harness: a second harness in the same process is refused as well.
  static bool clientMade = false;
  if (!stack_) {
    return ::testing::AssertionFailure() << "the harness could not be set up";
  }
  if (clientMade) {
    return ::testing::AssertionFailure() << "one client per test process: the client's process-wide services are "
                                            "made once (run one test per process, as CTest does)";
  }
  // Set before anything below can fail, so a failed start uses up the process's one client too.
  clientMade = true;

  // What the client finds stored: this installation's identifier, the language choice, the rest.
  platform::Json preferences = options_.preferences.is_object() ? options_.preferences : platform::Json::object();
  // Set after the test's own preferences are copied, so the harness's identifier wins over an
  // equal key there, as does the language choice below.
  preferences[DeviceIdentityService::kDeviceIdKey] = deviceId_.toStdString();
  if (options_.languageChoice) {
    preferences["app_locale_code"] = options_.languageChoice->toStdString();
  }
  const QString preferenceFile =
      appDataFolder() + u'/' + QString::fromLatin1(platform::JsonFilePreferenceStore::kFileName);
  if (!writeFile(preferenceFile, QByteArray::fromStdString(preferences.dump(2)))) {
    return ::testing::AssertionFailure() << "cannot write " << preferenceFile.toStdString();
  }

  // The pointer away from the window: nothing shows a hover the test did not ask for.
  QCursor::setPos(-100, -100);
  // Taken right before the client is made; a later mark would leave the client's first tasks out
  // of the destructor's wait.
  spawnedFrom_ = platform::spawnMark();
  client_ = std::make_unique<ClientApplication>(clientRunOptions());
  if (!client_->isPrimary()) {
    return ::testing::AssertionFailure() << "another client holds the single-instance lock";
  }
  // A start-up failure ends the wait too, so its reason is reported at once and not after the
  // whole timeout. The root is tested before window() is called, because window() dereferences its
  // pointer unchecked.
  const ::testing::AssertionResult shown =
      waitUntil([this] { return client_->startupFailure().has_value() || (root() != nullptr && window().isVisible()); },
                QStringLiteral("the root view in the window"), timeout);
  if (!shown) {
    return shown;
  }
  if (client_->startupFailure()) {
    return ::testing::AssertionFailure() << "the start-up failed: " << client_->startupFailure()->toStdString();
  }
  if (window().size() != options_.windowSize) {
    window().resize(options_.windowSize);
  }
  // Possible only now that the root exists; until here snackBars() answers with an empty list.
  snackBars_ = std::make_unique<SnackBarLog>(root()->overlays());
  settle();
  return ::testing::AssertionSuccess();
}

QMainWindow& ClientHarness::window() const { return *client_->window(); }

// Null before start() and once the client is gone, so find, isShown and describeScreen test it
// first. window(), navigator() and container() have no such check and need a started client.
VpnRoot* ClientHarness::root() const { return client_ ? client_->root() : nullptr; }

Navigator& ClientHarness::navigator() const { return root()->navigator(); }

platform::ProviderContainer& ClientHarness::container() const { return *client_->container(); }

QWidget* ClientHarness::find(QStringView key) const {
  if (root() == nullptr) {
    ADD_FAILURE() << "find(\"" << key.toString().toStdString() << "\") before the client started";
    return nullptr;
  }
  QList<QWidget*> shown;
  // Hidden widgets with the key are passed over: two hidden and one shown give the shown one,
  // while none or two shown are a test failure and null. Visible here includes widgets that are
  // covered or scrolled out of view, which click deals with.
  for (QWidget* widget : findAllByKey(window(), key)) {
    if (widget->isVisible()) {
      shown.append(widget);
    }
  }
  if (shown.size() != 1) {
    ADD_FAILURE() << shown.size() << " shown widgets have the key \"" << key.toString().toStdString() << "\"";
    return nullptr;
  }
  return shown.first();
}

bool ClientHarness::isShown(QStringView key) const {
  if (root() == nullptr) {
    return false;
  }
  // Follows the same rule of exactly one shown widget as find, but records no failure, because the
  // waits call it repeatedly before the widget appears.
  int count = 0;
  for (QWidget* widget : findAllByKey(window(), key)) {
    count += widget->isVisible() ? 1 : 0;
  }
  return count == 1;
}

::testing::AssertionResult ClientHarness::click(QStringView key) {
  QWidget* widget = find(key);
  if (widget == nullptr) {
    return ::testing::AssertionFailure() << "no widget \"" << key.toString().toStdString() << "\" to click";
  }
  // Refused here with the reason, since a press on such a widget would do nothing and the test
  // would fail only at some later wait.
  if (const QString refusal = pressRefusal(*widget); !refusal.isEmpty()) {
    return ::testing::AssertionFailure() << "\"" << key.toString().toStdString() << "\" " << refusal.toStdString();
  }
  // As a user would: scrolled into view first, and only if nothing covers its middle.
  scrollIntoView(*widget);
  QWidget* top = widget->window();
  // childAt gives the deepest child at the point, often a label inside the button, so a hit on a
  // descendant counts too. For a widget of 80 by 40 the point is (39, 19). A point outside the
  // window gives null, reported as "nothing".
  QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
  if (hit == nullptr || (hit != widget && !widget->isAncestorOf(hit))) {
    return ::testing::AssertionFailure() << "\"" << key.toString().toStdString() << "\" is covered by "
                                         << (hit != nullptr ? hit->metaObject()->className() : "nothing") << " \""
                                         << (hit != nullptr ? hit->objectName().toStdString() : std::string()) << "\"";
  }
  // Qualified because a plain click would name this member and not the free function.
  testing::click(widget);
  settle();
  return ::testing::AssertionSuccess();
}

void ClientHarness::scrollIntoView(QWidget& widget) {
  // Laid out first (a widget just shown has no place yet); innermost first: each scroll area
  // brings the widget into its own viewport.
  settle();
  for (QWidget* parent = widget.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    // The ancestor test skips a scroll area that holds the widget outside its scrolled content,
    // such as one of its own scroll bars.
    if (auto* area = qobject_cast<QScrollArea*>(parent);
        area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(&widget)) {
      area->ensureWidgetVisible(&widget, 0, 0);
    }
  }
  // Lets the new scroll positions take effect before click works out where the widget's middle
  // lies.
  settle();
}

::testing::AssertionResult ClientHarness::typeText(QStringView key, const QString& text) {
  QWidget* widget = find(key);
  if (widget == nullptr) {
    return ::testing::AssertionFailure() << "no field \"" << key.toString().toStdString() << "\" to type into";
  }
  if (!widget->isEnabled()) {
    return ::testing::AssertionFailure() << "the field \"" << key.toString().toStdString() << "\" is disabled";
  }
  widget->setFocus(Qt::OtherFocusReason);
  // With everything selected, the first typed character replaces the old content. An empty text
  // types nothing, so the old content stays, selected.
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->selectAll();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->selectAll();
  } else {
    return ::testing::AssertionFailure() << "\"" << key.toString().toStdString() << "\" is a "
                                         << widget->metaObject()->className() << ", not a text field";
  }
  // Typed key by key, so validators and textEdited handlers run, which setText would bypass.
  QTest::keyClicks(widget, text);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClientHarness::pressEnter(QStringView key) {
  QWidget* widget = find(key);
  if (widget == nullptr) {
    return ::testing::AssertionFailure() << "no widget \"" << key.toString().toStdString() << "\" for Enter";
  }
  widget->setFocus(Qt::OtherFocusReason);
  // Sent straight to the widget, without the checks for a disabled or covered one that click
  // makes.
  QTest::keyClick(widget, Qt::Key_Return);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClientHarness::waitUntil(const std::function<bool()>& condition, const QString& what,
                                                    std::chrono::milliseconds timeout) {
  // Passed as a function, so the screen can be described as it is when the wait ends and not as it
  // was at the start.
  return waitFor(condition, what, timeout, [this] { return describeScreen(); });
}

QString ClientHarness::describeScreen() const {
  if (root() == nullptr) {
    return QStringLiteral("no root view yet");
  }
  // The connection's state too: a wait for a phase that times out shows which one it stayed in.
  const VpnUiState connection = read(vpnConnectionControllerProvider);
  // Qualified because this member hides the free function of the same name.
  QString described = testing::describeScreen(window(), navigator().top()) + QStringLiteral("; connection: ") +
                      platform::nameOf(connection.phase);
  if (connection.message) described += QStringLiteral(", message \"%1\"").arg(*connection.message);
  if (connection.lastError) described += QStringLiteral(", last error \"%1\"").arg(*connection.lastError);
  return described;
}

::testing::AssertionResult ClientHarness::waitForKey(QStringView key, std::chrono::milliseconds timeout) {
  const QString name = key.toString();
  return waitUntil([this, name] { return isShown(name); }, QStringLiteral("\"%1\" to show").arg(name), timeout);
}

::testing::AssertionResult ClientHarness::waitForPressable(QStringView key, std::chrono::milliseconds timeout) {
  const QString name = key.toString();
  // The order matters: find records a test failure unless exactly one widget is shown, so isShown
  // has to hold before it is called.
  return waitUntil([this, name] { return isShown(name) && pressRefusal(*find(name)).isEmpty(); },
                   QStringLiteral("\"%1\" to show and take a press").arg(name), timeout);
}

::testing::AssertionResult ClientHarness::waitForSnackBar(const QString& text, std::chrono::milliseconds timeout) {
  ::testing::AssertionResult shown = waitUntil([this, text] { return snackBars().contains(text); },
                                               QStringLiteral("the snack bar \"%1\"").arg(text), timeout);
  // The wait compares whole texts, so a bar with slightly different wording does not end it;
  // listing the recorded ones makes that visible. Streaming into the result adds to its message
  // and leaves it a failure.
  if (!shown) shown << " (snack bars shown: " << snackBars().join(QStringLiteral(" | ")).toStdString() << ")";
  return shown;
}

const QStringList& ClientHarness::snackBars() const {
  // Static because the function returns a reference, which a local list would leave dangling.
  static const QStringList none;
  return snackBars_ ? snackBars_->texts() : none;
}

void ClientHarness::settle() {
  // Several rounds, because handling one event may post another, such as a layout request or a
  // deletion. The fixed count keeps work that reposts itself from holding the test; anything that
  // takes time needs waitUntil.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    // Asked for by type, because processEvents does not deliver deletions that were requested at
    // the current event loop level; without this, closed widgets could linger and still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

}  // namespace brisvale::testing
