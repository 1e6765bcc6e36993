// Screenshots of the account screens in their main states (label "screenshots"): the device
// list, its empty, signed-out and failed forms; the deletion screen ready, blocked and failed;
// the invitations with points and reviews, empty, failed and loading more; the security
// screen signed in and out. Chinese-only screens in Chinese alone.

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>

#include "completer.h"
#include "pages/account/account_deletion_page.h"
#include "pages/account/account_security_page.h"
#include "pages/account/device_management_page.h"
#include "pages/account/email_code_flows.h"
#include "pages/account/invite_page.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/form_text_field.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::ScreenHarness;
using testing::ShotLanguage;

// Passing this limits a capture to Chinese. The security screens are taken without it.
const testing::CaptureOptions kChineseOnly{{u"zh"_s}, {}};

// Has the form of captureScreens' last callback, so it can be passed as it is. Comparing lists
// instead of testing for emptiness makes a failure name the labels.
void expectPlainText(ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// A scene of `page` pushed over an empty home, with the container's overrides.
testing::ScreenshotScene pushed(std::function<QWidget*(platform::ProviderContainer&)> page,
                                std::function<void(ScreenHarness&)> overrides = {}) {
  // `page` is a factory, not a widget, because the page needs the container of a screen that is
  // already running. The overrides run before the start, so the page finds them in place when it
  // is built. Both functions are kept by value, as the scene outlives this call.
  testing::ScreenshotScene scene;
  scene.beforeStart = std::move(overrides);
  scene.afterStart = [page](ScreenHarness& screen) {
    screen.push(page(screen.container()));
    screen.settle();
  };
  return scene;
}

// ----- Devices

DeviceInfo device(const char* id, const char16_t* name, const char* platform, bool current) {
  // The name is UTF-16 since it holds Chinese; the id and platform are read as Latin-1 and must
  // stay within it. The time is a fixed literal, which keeps the shots the same from run to run.
  DeviceInfo info;
  info.id = QString::fromLatin1(id);
  info.name = QString::fromUtf16(name);
  info.platform = QString::fromLatin1(platform);
  info.lastSeenAt = *platform::parseIso(u"2026-06-24T13:05:00Z");
  info.isCurrent = current;
  return info;
}

// Builds the overrides for one scene from a list function and a sign-in state. `list` is a
// function and not a finished task so that each read of the provider, a reload included, starts a
// new one.
std::function<void(ScreenHarness&)> devices(std::function<QCoro::Task<DeviceListSnapshot>()> list, bool signedIn) {
  return [list, signedIn](ScreenHarness& screen) {
    screen.container().overrideWith(deviceListProvider, [list](platform::Ref&) { return list(); });
    screen.container().overrideWith(isLoggedInProvider,
                                    [signedIn](platform::Ref&) -> QCoro::Task<bool> { co_return signedIn; });
    // A fixed id keeps the page from depending on the machine that takes the shots.
    screen.container().overrideWithValue(currentDeviceIdProvider, u"prod-windows-0f8fad5b-d9cb-469f"_s);
  };
}

// Covers the current device, another one, and a name long enough to wrap.
QCoro::Task<DeviceListSnapshot> threeDevices() {
  co_return DeviceListSnapshot{
      {device("501", u"办公室电脑 DESKTOP-7Q2", "windows", true), device("502", u"Alice 的 iPhone", "ios", false),
       device("503", u"家里的 MacBook Pro（很长很长的设备名称会换行显示）", "MacOS", false)},
      2};
}
QCoro::Task<DeviceListSnapshot> noDevices() { co_return DeviceListSnapshot{}; }
QCoro::Task<DeviceListSnapshot> failingDevices() {
  throw MembershipApiException(u"Service Unavailable"_s, u"err_x"_s, 503);
  // Never reached, but a co_return is what makes this a coroutine. The exception is thereby held
  // in the task and reaches the code that awaits it, instead of leaving the call itself. The other
  // throwing functions here end the same way for the same reason.
  co_return DeviceListSnapshot{};
}

TEST(AccountScreenshots, Devices) {
  const auto make = [](platform::ProviderContainer& c) -> QWidget* { return new DeviceManagementPage(c); };
  // The empty and signed-out scenes use the same empty list and differ only in the sign-in state,
  // so what differs between the two shots comes from that alone.
  const std::pair<const char*, std::function<void(ScreenHarness&)>> scenes[] = {
      {"devices-list", devices(threeDevices, true)},
      {"devices-empty", devices(noDevices, true)},
      {"devices-signed-out", devices(noDevices, false)},
      {"devices-error", devices(failingDevices, true)},
  };
  for (const auto& [name, overrides] : scenes) {
    testing::captureScreens(
        u"account"_s, QString::fromLatin1(name), kChineseOnly,
        [&](const ShotLanguage&) { return pushed(make, overrides); }, expectPlainText);
  }
}

// ----- Deletion

std::function<QWidget*(platform::ProviderContainer&)> deletionWith(
    std::function<QCoro::Task<AccountDeletionStatus>()> fetch) {
  // Replaces only the status request and leaves the other seams at their defaults. The result has
  // the shape that pushed() takes.
  return [fetch](platform::ProviderContainer& c) -> QWidget* {
    AccountDeletionActions::Seams seams;
    seams.fetchStatus = fetch;
    return new AccountDeletionPage(c, seams);
  };
}

// Used for the ready shot and for the notice: no new sign-in is asked for, and the subscription
// hint adds its own text to the screen.
QCoro::Task<AccountDeletionStatus> pendingWithSubscription() {
  AccountDeletionStatus status;
  status.status = u"pending"_s;
  status.confirmationMethods = {u"password"_s};
  status.hasActiveSubscriptionHint = true;
  status.subscriptionManageUrlHint = u"apple"_s;
  co_return status;
}
// Asks for a new sign-in through `reauthRequired` and leaves `status` and the subscription hint at
// their defaults.
QCoro::Task<AccountDeletionStatus> blocked() {
  AccountDeletionStatus status;
  status.confirmationMethods = {u"password"_s};
  status.reauthRequired = true;
  co_return status;
}
// A 404 in place of a status, for the failed form of the screen.
QCoro::Task<AccountDeletionStatus> notOffered() {
  throw MembershipApiException(u"not found"_s, u"err_not_found"_s, 404);
  co_return AccountDeletionStatus{};
}

TEST(AccountScreenshots, Deletion) {
  const std::pair<const char*, std::function<QCoro::Task<AccountDeletionStatus>()>> scenes[] = {
      {"deletion-ready", pendingWithSubscription},
      {"deletion-blocked", blocked},
      {"deletion-failed", notOffered},
  };
  for (const auto& [name, fetch] : scenes) {
    testing::captureScreens(
        u"account"_s, QString::fromLatin1(name), kChineseOnly,
        [&](const ShotLanguage&) { return pushed(deletionWith(fetch)); }, expectPlainText);
  }
  // The check left unticked: its notice.
  testing::captureScreens(
      u"account"_s, u"deletion-notice"_s, kChineseOnly,
      [](const ShotLanguage&) {
        testing::ScreenshotScene scene = pushed(deletionWith(pendingWithSubscription));
        // The hook from pushed() is kept and called first, because assigning `afterStart` replaces
        // it and the page would otherwise never be pushed.
        const auto open = scene.afterStart;
        scene.afterStart = [open](ScreenHarness& screen) {
          open(screen);
          // The submit button is pressed without touching the check, which is what brings up the
          // notice.
          testing::click(testing::findByKey(screen.window(), u"deletion-submit-button"));
          screen.settle();
        };
        return scene;
      },
      expectPlainText);
}

// ----- Invitations

InviteChildrenList invitees(int count, int total) {
  // `count` is how many are in the list and `total` how many there are in all, so 3 of 45 leaves
  // more to load. Even positions are rewarded and odd ones only registered: for three, u1 and u3
  // have 3 days and 10 points each and u2 has none.
  InviteChildrenList list;
  for (int i = 0; i < count; ++i) {
    InviteChild child;
    child.maskedAccount = u"u%1***@example.com"_s.arg(i + 1);
    child.registeredAt = u"2026-06-01T08:00:00Z"_s;
    // Left unset for the odd ones, in keeping with their summary, which says that they still await
    // a first connection.
    if (i % 2 == 0) child.firstConnectAt = u"2026-06-02T09:30:00Z"_s;
    child.status = i % 2 == 0 ? u"rewarded"_s : u"registered"_s;
    child.rewardStatusSummary = i % 2 == 0 ? u"已发放"_s : u"待首次连接"_s;
    child.totalDaysFromThisInvitee = i % 2 == 0 ? 3 : 0;
    child.totalPointsFromThisInvitee = i % 2 == 0 ? 10 : 0;
    list.items.append(child);
  }
  list.total = total;
  return list;
}

// Makes the three requests of the invitations page answer from fixed data. `points` switches on
// all that belongs to points, and `failing` makes each request throw.
InviteActions::Seams inviteSeams(bool points, bool failing, int invitees, int total) {
  InviteActions::Seams seams;
  seams.profile = [points, failing]() -> QCoro::Task<InviteProfile> {
    // The three requests fail in different ways: a 401 with a message here, a plain runtime error
    // for the invitees, and a 500 with an empty message for the rewards. One shot thus shows three
    // kinds of error text.
    if (failing) throw MembershipApiException(u"登录已失效"_s, u"err_invalid_token"_s, 401);
    InviteProfile p;
    p.inviteCode = u"ALICE01"_s;
    p.inviteLink = u"https://invite.example/r/ALICE01?source=desktop"_s;
    p.pointsEnabled = points;
    p.pointsBalance = 120;
    p.pointsTotalEarned = 340;
    p.totalInvitees = 45;
    // Reviews go with points: 2 are pending when points are enabled, 0 otherwise.
    p.pendingReviewCount = points ? 2 : 0;
    p.totalBonusDaysEarned = 66;
    p.rewardRules = InviteRewardRules{1, 5, 3, 10};
    co_return p;
  };
  seams.children = [failing, invitees, total](int offset) -> QCoro::Task<InviteChildrenList> {
    if (failing) throw std::runtime_error("offline");
    // The first page is asked for with offset 0 and answers at once. A larger offset means that
    // more was requested.
    if (offset > 0) {
      // One completer serves every such call, since nothing ever gives it a value.
      static const testing::Completer<InviteChildrenList> never;  // the next page stays loading
      co_return co_await never.task();
    }
    // The namespace is spelled out because the captured number `invitees` hides the function of
    // that name.
    co_return brisvale::invitees(invitees, total);
  };
  seams.rewards = [points, failing]() -> QCoro::Task<InviteRewardsList> {
    if (failing) throw MembershipApiException(QString(), u"err_invite_rewards"_s, 500);
    InviteRewardsList list;
    // Without points the list stays empty, which gives the empty form of the rewards section.
    if (points) {
      // One granted reward of days tied to an invitee, and one of points still under review with
      // no account, so both states and the missing account are in the picture.
      list.items = {
          InviteRewardItem{u"days"_s, u"granted"_s, u"2026-06-02T09:30:00Z"_s, u"u1***@example.com"_s, u"+3 天会员"_s},
          InviteRewardItem{u"points"_s, u"pending_review"_s, u"2026-06-03T10:00:00Z"_s, std::nullopt, u"+10 积分"_s}};
    }
    co_return list;
  };
  return seams;
}

TEST(AccountScreenshots, Invitations) {
  struct Scene {
    const char* name;
    bool points, failing;
    int invitees, total;
  };
  // 20 of 45 leaves a further page to load, while 0 of 0 is the empty form. The numbers in the
  // failing row don't matter, as the requests throw before using them.
  const Scene scenes[] = {
      {"invite-points", true, false, 20, 45},
      {"invite-empty", false, false, 0, 0},
      {"invite-error", false, true, 0, 0},
  };
  for (const Scene& s : scenes) {
    testing::captureScreens(
        u"account"_s, QString::fromLatin1(s.name), kChineseOnly,
        [&](const ShotLanguage&) {
          // The scene is copied into the factory, which runs later, when the page is pushed.
          return pushed([s](platform::ProviderContainer& c) -> QWidget* {
            return new InvitePage(c, inviteSeams(s.points, s.failing, s.invitees, s.total));
          });
        },
        expectPlainText);
  }
  // The next page loading: the spinner in the button, at the end of the list.
  testing::captureScreens(
      u"account"_s, u"invite-loading-more"_s, kChineseOnly,
      [](const ShotLanguage&) {
        // With three loaded out of 45 the button for more is offered, and its request has an
        // offset above 0, so it never finishes.
        testing::ScreenshotScene scene = pushed([](platform::ProviderContainer& c) -> QWidget* {
          return new InvitePage(c, inviteSeams(false, false, 3, 45));
        });
        const auto open = scene.afterStart;
        scene.afterStart = [open](ScreenHarness& screen) {
          open(screen);
          // Scrolls to the end first, since the button comes after the invitees and the spinner
          // has to be in view for the shot. Settling before the click lets the layout catch up
          // with the scrolling.
          for (QScrollArea* area : screen.window().findChildren<QScrollArea*>()) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
          }
          screen.settle();
          testing::click(testing::findByKey(screen.window(), u"invite-load-more"));
          screen.settle();
        };
        return scene;
      },
      expectPlainText);
}

// ----- Registration and password reset

QCoro::Task<std::optional<qint64>> neverAnswers(QString) {
  // Its completer never gets a value, so the step that awaits it stays busy for as long as the
  // shot needs.
  static const testing::Completer<std::optional<qint64>> never;
  co_return co_await never.task();
}
QCoro::Task<std::optional<qint64>> refusedAsTooFrequent(QString) {
  // Known to the page by its code: the message is a mere placeholder, so the text in the shot
  // should not be taken from it.
  throw MembershipApiException(u"x"_s, u"err_email_rate_limited"_s, 429, 45);
  co_return std::nullopt;
}
QCoro::Task<void> wrongCode(QString, QString, QString) {
  throw MembershipApiException(u"x"_s, u"err_invalid_code"_s, 400);
  co_return;
}

// Fills `key`'s field (a FormTextField's input) and submits with `submitKey`.
void type(ScreenHarness& screen, QStringView key, const QString& text) {
  // Setting the text replaces what was there and emits textChanged, but not textEdited, which Qt
  // keeps for input by the user.
  testing::findByKey<QLineEdit>(screen.window(), key)->setText(text);
}
void press(ScreenHarness& screen, QStringView key) {
  // Settling afterwards lets the result of the press, an error or a busy button, appear before the
  // shot or the next step.
  testing::click(testing::findByKey(screen.window(), key));
  screen.settle();
}

TEST(AccountScreenshots, RegistrationAndReset) {
  struct Scene {
    const char* name;
    std::function<QWidget*(platform::ProviderContainer&)> page;
    std::function<void(ScreenHarness&)> act;
  };
  // A scene without steps has an empty `act` and shows the page just as it opens.
  const Scene scenes[] = {
      {"register-email", [](auto& c) -> QWidget* { return new EmailStepPage(registerEmailSetup(c)); }, {}},
      {"register-email-error",
       [](auto& c) -> QWidget* {
         // Starts from the app's own setup and swaps only the request, so the titles, texts and
         // field keys are the real ones. The other replaced scenes work alike.
         EmailStepPage::Setup setup = registerEmailSetup(c);
         setup.sendCode = refusedAsTooFrequent;
         return new EmailStepPage(setup);
       },
       [](ScreenHarness& s) {
         type(s, u"register-email-input", u"new.user@example.com"_s);
         press(s, u"register-send-code-button");
       }},
      {"register-email-busy",
       [](auto& c) -> QWidget* {
         EmailStepPage::Setup setup = registerEmailSetup(c);
         // The request stays open, so the press leaves the page in its busy form.
         setup.sendCode = neverAnswers;
         return new EmailStepPage(setup);
       },
       [](ScreenHarness& s) {
         type(s, u"register-email-input", u"new.user@example.com"_s);
         press(s, u"register-send-code-button");
       }},
      {"register-verify-invalid",
       [](auto& c) -> QWidget* { return new CodeStepPage(registerVerifySetup(c, u"new.user@example.com"_s, 0)); },
       [](ScreenHarness& s) {
         // Several fields are wrong at once: five digits where the reset scene below types six, a
         // short password, and a confirmation that differs from it. The submit function is the
         // setup's own here.
         type(s, u"register-code-input", u"12345"_s);
         type(s, u"register-password-input", u"short"_s);
         type(s, u"register-confirm-input", u"shorter"_s);
         press(s, u"register-submit-button");
       }},
      {"forgot-password", [](auto& c) -> QWidget* { return new EmailStepPage(forgotPasswordSetup(c)); }, {}},
      {"reset-password-error",
       [](auto& c) -> QWidget* {
         CodeStepPage::Setup setup = resetPasswordSetup(c, u"alice@example.com"_s, 90);
         // The steps below fill in six digits and two equal passwords, so that the error in the
         // shot is the refused code and not a complaint about the fields.
         setup.submit = wrongCode;
         return new CodeStepPage(setup);
       },
       [](ScreenHarness& s) {
         type(s, u"reset-code-input", u"123456"_s);
         type(s, u"reset-password-input", u"alice-new-2"_s);
         type(s, u"reset-confirm-input", u"alice-new-2"_s);
         press(s, u"reset-submit-button");
       }},
  };
  for (const Scene& scene : scenes) {
    testing::captureScreens(
        u"account"_s, QString::fromLatin1(scene.name), kChineseOnly,
        [&](const ShotLanguage&) {
          testing::ScreenshotScene shot = pushed(scene.page);
          // Wraps the hook from pushed() as the deletion notice does: the page has to be open
          // before there are fields to fill in.
          const auto open = shot.afterStart;
          const auto act = scene.act;
          shot.afterStart = [open, act](ScreenHarness& screen) {
            open(screen);
            // Calling an empty std::function would throw, and the scenes without steps have one.
            if (act) act(screen);
          };
          return shot;
        },
        expectPlainText);
  }
}

// ----- Security

TEST(AccountScreenshots, Security) {
  // One pass for each sign-in state. The state reaches the page only through the overridden
  // provider, and the page itself is built the same way both times.
  for (const bool signedIn : {true, false}) {
    testing::captureScreens(
        u"account"_s, signedIn ? u"security-signed-in"_s : u"security-signed-out"_s,
        [signedIn](const ShotLanguage&) {
          return pushed([](platform::ProviderContainer& c) -> QWidget* { return new AccountSecurityPage(c); },
                        [signedIn](ScreenHarness& screen) {
                          screen.container().overrideWith(
                              isLoggedInProvider,
                              [signedIn](platform::Ref&) -> QCoro::Task<bool> { co_return signedIn; });
                        });
        },
        expectPlainText);
  }
}

}  // namespace
}  // namespace brisvale
