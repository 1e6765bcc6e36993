#pragma once

// What the support screens' tests share: the backend simulator's support area over HTTPS with
// an in-memory credential, a click on a widget scrolled into view, and help-centre calls whose
// answers the test holds open.

#include <QCoreApplication>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <stdexcept>

#include <functional>

#include <gtest/gtest.h>
#include <memory>

#include "completer.h"
#include "pages/support/help_center_seams.h"
#include "platform/state/provider_container.h"
#include "platform/storage/memory_preference_store.h"
#include "platform/storage/memory_secret_store.h"
#include "providers/account_providers.h"
#include "screen_harness.h"
#include "services/backend_client_options.h"
#include "services/cache/auth_token_store.h"
#include "services/cache/preference_store_source.h"
#include "services/help_center_api_service.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/support_area.h"
#include "widget_finder.h"

namespace brisvale::testing {

// Scrolls every scroll area around `widget` until it is in view, then clicks it as the mouse
// would.
inline void scrollAndClick(QWidget* widget) {
  if (widget == nullptr) {
    ADD_FAILURE() << "click on no widget";
    return;
  }
  for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(parent)) area->ensureWidgetVisible(widget, 0, 0);
  }
  click(widget);
}

// The simulator with its support area, one accepted credential, and a help-centre client on
// it whose credential store is in memory (signed out until signIn).
class SupportBackend final {
 public:
  static constexpr const char* kToken = "support-token";

  SupportBackend() {
    support = &sim.addArea(std::make_unique<devstack::SupportArea>());
    sim.state().acceptToken(QString::fromLatin1(kToken));
    support->resetTicketCooldown();
  }

  // Points the screens of `screen` at this backend; the sign-in state follows `signedIn`.
  void install(ScreenHarness& screen, bool signedIn) {
    if (signedIn) signIn(screen);
    auto service = std::make_shared<HelpCenterApiService>(
        tokens, backendClientOptions(sim.origin(), sim.clientConfiguration()), screen.scheduler());
    screen.container().overrideWithValue(helpCenterSeamsProvider, HelpCenterSeams::of(service));
    screen.container().overrideWith(isLoggedInProvider,
                                    [signedIn](platform::Ref&) -> QCoro::Task<bool> { co_return signedIn; });
  }

  void signIn(ScreenHarness& screen) {
    QCoro::Task<void> save = tokens.saveToken(QString::fromLatin1(kToken));
    screen.scheduler().run(save);
  }

  devstack::BackendSimulator sim;
  devstack::SupportArea* support = nullptr;
  platform::MemorySecretStore secrets;
  platform::MemoryPreferenceStore preferences{platform::Json::object()};
  FixedPreferenceStoreSource source{preferences};
  AuthTokenStore tokens{secrets, source};
};

// Help-centre calls the test answers by hand, recording what they were asked.
struct FakeHelpCenterSeams {
  QList<Completer<AnnouncementsPage>> announcements;
  QList<Completer<SupportTicketsPage>> tickets;
  QList<Completer<SupportTicketDetail>> details;
  QList<Completer<SupportTicketReply>> replies;
  QList<Completer<SupportTicketSummary>> creations;
  QList<qint64> detailIds;
  QList<std::pair<QString, qint64>> replyCalls;
  QList<CreateSupportTicketRequest> createCalls;

  HelpCenterSeams seams() {
    return {
        .fetchAnnouncements = [this] { return announcements.emplace_back().task(); },
        .fetchMyTickets = [this] { return tickets.emplace_back().task(); },
        .fetchTicketDetail =
            [this](qint64 id) {
              detailIds.append(id);
              return details.emplace_back().task();
            },
        .replyTicket =
            [this](QString body, qint64 id) {
              replyCalls.append({body, id});
              return replies.emplace_back().task();
            },
        .createTicket =
            [this](CreateSupportTicketRequest request) {
              createCalls.append(request);
              return creations.emplace_back().task();
            },
    };
  }
  void install(ScreenHarness& screen) { screen.container().overrideWithValue(helpCenterSeamsProvider, seams()); }

  // Fails every call still unanswered, so no screen's load stays suspended past a test.
  void failPending() {
    const auto fail = [](auto& list) {
      for (auto& completer : list) completer.fail(std::runtime_error("the test ended"));
    };
    fail(announcements);
    fail(tickets);
    fail(details);
    fail(replies);
    fail(creations);
  }
};

}  // namespace brisvale::testing
