#pragma once

// The end-to-end test harness: the real client in the test process, started exactly as
// main.cpp starts it (ClientApplication with clientRunOptions(): the runner, the real plug-in
// over the POSIX pipe, the start-up steps, the root view in the process's state container),
// offscreen, against stand-ins that each test scripts:
//   - the backend simulator over HTTPS with its own CA, with the account, dedicated store and
//     support areas (users devstack::AccountArea::kAliceEmail and kBobEmail);
//   - the tunnel-service simulator on the pipe, which the devstack `sc` stand-in asks;
//   - the connectivity probe's stand-in targets on loopback;
// with a private application-data, temporary and pipe folder and a memory secret store for
// the test, and every fixed wait of the client scaled down (Options::timeScale).
//
//   brisvale::testing::ClientHarness client;
//   client.backend().failNext(devstack::VpnArea::kNodesV2, devstack::serverError(503));  // script first
//   client.tunnelService().setConnectOutcome(devstack::ConnectOutcome::Denied);
//   ASSERT_TRUE(client.start());
//   ASSERT_TRUE(client.click(u"connect-button"));
//   ASSERT_TRUE(client.waitUntil([&] { return client.isShown(u"disconnect-button"); }, "connected"));
//
// Drive the window only through automation keys (find, click, typeText, pressEnter) and
// look at state through the providers the screens watch (read). Waits are bounded and run the
// event loop until their condition holds; nothing sleeps.
//
// One client per test process: the client's process-wide services (the tunnel backend, the
// probe, the diagnostics) are made once per process, as in the program. CTest runs every test
// in a process of its own; run a test binary directly with --gtest_filter=<one test>.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "pages/page_factories.h"
#include "platform/async/spawn.h"
#include "platform/core/json.h"
#include "platform/state/provider_container.h"

class QMainWindow;

namespace platform {
class MemorySecretStore;
}

namespace devstack {
class AccountArea;
class BackendSimulator;
class ProbeStandinServer;
class TunnelServiceSimulator;
}  // namespace devstack

namespace brisvale {

class ClientApplication;
class Navigator;
class VpnRoot;

namespace testing {

class SnackBarLog;

class ClientHarness final {
 public:
  struct Options {
    // Every fixed wait of the client (poll steps, probe delays, snack bars, time-outs on the
    // scheduler) lasts this share of its time; HTTP and pipe time-outs stay real.
    double timeScale = 0.05;
    // The language chosen in the client's settings before it starts ("zh", "en"); none: it
    // follows the system's.
    std::optional<QString> languageChoice = QStringLiteral("zh");
    // Further preferences the client finds stored when it starts (cache envelopes, prompts);
    // members of a JSON object, as the preference file holds them.
    platform::Json preferences = platform::Json::object();
    QSize windowSize{1100, 760};
  };

  ClientHarness();
  explicit ClientHarness(Options options);
  // Closes the client as the program ends, lets what it left running end (the backend cut
  // off; a task that never ends fails the test), then the stand-ins go.
  ~ClientHarness();
  ClientHarness(const ClientHarness&) = delete;
  ClientHarness& operator=(const ClientHarness&) = delete;

  // ---- the stand-ins, to script before and after start() ----
  // Strict: a request no route serves fails the test.
  devstack::BackendSimulator& backend();
  devstack::AccountArea& accounts();
  devstack::TunnelServiceSimulator& tunnelService();
  devstack::ProbeStandinServer& probeTargets();
  // The client's protected storage (the bearer credential lives here).
  platform::MemorySecretStore& secrets();
  // This installation's device identifier (stored before the client starts).
  const QString& deviceId() const { return deviceId_; }
  // The client's application-data folder (the preference file, the diagnostics folder).
  QString appDataFolder() const;

  // Before start(): signs the user in on the backend for this installation and stores the
  // credential, so the client starts signed in. False (and a test failure) when the backend
  // refuses.
  bool signInBeforeStart(const QString& email, const QString& password);

  // ---- the client ----
  // Starts it as main.cpp does and waits until the root is shown in the window (or the
  // start-up failed: the failure's text).
  ::testing::AssertionResult start(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool isStarted() const { return root() != nullptr; }

  // Valid after start().
  QMainWindow& window() const;
  VpnRoot* root() const;
  Navigator& navigator() const;
  platform::ProviderContainer& container() const;
  template <typename P>
  auto read(const P& provider) const {
    return container().read(provider);
  }
  // The factories screens open pages with (to push one a screen would push).
  PageFactories pages() const { return read(pageFactoriesProvider); }

  // ---- driving the window by automation keys ----
  // The one shown widget under the window with that key; a test failure and null on none or
  // several.
  QWidget* find(QStringView key) const;
  template <typename T>
  T* find(QStringView key) const {
    QWidget* widget = find(key);
    T* typed = qobject_cast<T*>(widget);
    if (widget != nullptr && typed == nullptr) {
      ADD_FAILURE() << "the widget \"" << key.toString().toStdString() << "\" is a "
                    << widget->metaObject()->className();
    }
    return typed;
  }
  // Exactly one shown widget has the key (no test failure either way).
  bool isShown(QStringView key) const;
  // A left click in the middle of the widget, as a mouse would, after scrolling it into view
  // in its scroll areas; fails on a widget that is not there, disabled or covered by another.
  ::testing::AssertionResult click(QStringView key);
  // Focuses the field, selects what it holds and types `text` over it, key by key.
  ::testing::AssertionResult typeText(QStringView key, const QString& text);
  // Enter in the widget (a field's submit, a focused button).
  ::testing::AssertionResult pressEnter(QStringView key);

  // ---- waiting ----
  // Runs the event loop until `condition` holds (checked after every batch of events) or the
  // time is up, whatever the loop does meanwhile; the failure names `what` and what the
  // screen showed (describeScreen).
  ::testing::AssertionResult waitUntil(const std::function<bool()>& condition, const QString& what,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Until exactly one shown widget has the key.
  ::testing::AssertionResult waitForKey(QStringView key, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Until exactly one shown widget has the key and a press on it would act: enabled, and for
  // a tappable, with an action (a row still loading has none).
  ::testing::AssertionResult waitForPressable(QStringView key,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Until a snack bar with the text has shown since start(), however briefly (snackBars()).
  ::testing::AssertionResult waitForSnackBar(const QString& text,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Every snack bar text the root's overlays showed since start(), in order.
  const QStringList& snackBars() const;
  // The top page and the keys of the shown widgets, for failure messages.
  QString describeScreen() const;
  // Runs what is queued now (posted events, deferred deletes), without waiting for more.
  void settle();
  // Scrolls every scroll area around the widget until it is in view.
  void scrollIntoView(QWidget& widget);

 private:
  struct Stack;

  Options options_;
  QTemporaryDir folder_;
  QString deviceId_;
  platform::SpawnMark spawnedFrom_{};  // the client's tasks: those spawned after this mark
  std::unique_ptr<Stack> stack_;
  std::unique_ptr<ClientApplication> client_;
  std::unique_ptr<SnackBarLog> snackBars_;
};

}  // namespace testing
}  // namespace brisvale
