// Screenshots of the support screens (label "screenshots"): the help centre and the About
// screen in both languages; announcements, tickets and a ticket in Chinese, the only language
// they have; each in its main states.

#include <gtest/gtest.h>

#include <QScrollBar>

#include "pages/support/about_page.h"
#include "pages/support/about_update_check.h"
#include "pages/support/announcement_list_page.h"
#include "pages/support/help_center_page.h"
#include "pages/support/help_center_seams.h"
#include "pages/support/my_tickets_page.h"
#include "pages/support/submit_ticket_page.h"
#include "pages/support/ticket_detail_page.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "screen_capture.h"
#include "services/help_center_api_exception.h"
#include "widget_finder.h"
#include "widgets/compact_faq.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::ShotLanguage;

// Renders each support screen from canned answers, so no backend is involved. `pushed()` turns a
// page factory, the faked calls and the sign-in state into a scene, and `captureScreens` runs that
// scene under a picture name; a scene's own last step can click or expand something once the page
// is open. The final callback checks that no label would interpret markup, and for long pages also
// scrolls to the part the picture should show.
void expectPlainText(testing::ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// Moves each scroll area in the window, so it need not know which page is open. An area whose
// content fits has a maximum of 0 and stays put.
void scrollToEnd(testing::ScreenHarness& screen) {
  for (ScrollBody* body : screen.window().findChildren<ScrollBody*>()) {
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
  }
}

// For the screens that exist in Chinese only; the help centre and About scenes pass no options and
// so use the default languages.
testing::CaptureOptions chineseOnly() {
  testing::CaptureOptions options;
  options.languages = {u"zh"_s};
  return options;
}

template <typename T>
std::function<QCoro::Task<T>()> answer(T value) {
  // The value is captured by copy and copied into each task, so the same function can answer
  // repeated calls.
  return [value]() -> QCoro::Task<T> { co_return value; };
}

template <typename T>
std::function<QCoro::Task<T>()> failure(QString message) {
  return [message]() -> QCoro::Task<T> {
    throw HelpCenterApiException(message);
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of arriving through the task, as a failed request does.
    co_return T{};
  };
}

QCoro::Task<bool> signedInAs(bool signedIn) { co_return signedIn; }

SupportTicketSummary ticket(qint64 id, QString subject, QString category, QString status, const char16_t* updated) {
  SupportTicketSummary t;
  t.id = id;
  // Padded with zeros to six digits: id 101 gives TK000101.
  t.ticketNo = u"TK%1"_s.arg(id, 6, 10, QChar(u'0'));
  t.subject = std::move(subject);
  t.category = std::move(category);
  t.status = std::move(status);
  // The result is dereferenced unchecked, so `updated` has to be a valid ISO time.
  t.updatedAt = *platform::parseIso(updated);
  return t;
}

SupportTicketDetail detail(QString status) {
  SupportTicketDetail d;
  d.ticketNo = u"TK000101"_s;
  d.subject = u"连接香港线路失败，点击连接后一直停在验证中"_s;
  d.category = u"connect_failed"_s;
  d.status = std::move(status);
  d.lastConnectError = u"连接超时：握手 10 秒内没有完成"_s;
  // Replies from both sides, the last with markup in it, so the plain-text check covers the
  // conversation too.
  d.replies = {
      SupportTicketReply{u"user"_s, u"点击连接后一直失败，换了两条线路也一样。"_s},
      SupportTicketReply{u"admin"_s, u"您好，香港线路今晚在维护，请换用东京线路再试一次。如仍失败，请回复本工单。"_s},
      SupportTicketReply{u"user"_s, u"<b>东京</b>可以了，谢谢！"_s}};
  return d;
}

// A support screen pushed over an empty home (its back action shows), with the help-centre
// calls and the sign-in state as given.
testing::ScreenshotScene pushed(std::function<QWidget*(platform::ProviderContainer&)> make, HelpCenterSeams helpCenter,
                                bool signedIn = true, std::function<void(testing::ScreenHarness&)> after = {}) {
  testing::ScreenshotScene scene;
  // The overrides have to be set before the screen starts. Everything is captured by value because
  // the scene runs after this function has returned.
  scene.beforeStart = [helpCenter, signedIn](testing::ScreenHarness& screen) {
    screen.container().overrideWithValue(helpCenterSeamsProvider, helpCenter);
    screen.container().overrideWith(isLoggedInProvider, [signedIn](platform::Ref&) { return signedInAs(signedIn); });
    // Set for each scene, although only the About scene that clicks the update check asks for it;
    // the canned answer always reports a newer version.
    screen.container().overrideWithValue(
        aboutUpdateCheckProvider,
        AboutUpdateCheck(answer(AppUpdateCheckResult::fromJson(platform::parseJson(
            R"({"status":"update_available","latest_version":"windows-poc-full-20260701","latest_build":2026070101,)"
            R"("release_notes":"修复了切换线路后偶尔无法验证的问题；改进了断线重连。",)"
            R"("update_url":"https://downloads.tarnwick.example/windows/latest"})")))));
  };
  scene.afterStart = [make, after](testing::ScreenHarness& screen) {
    screen.push(make(screen.container()));
    // Runs after the push, since it looks for widgets of the new page. The default is an empty
    // function, and calling that would throw.
    if (after) after(screen);
  };
  return scene;
}

// Fills in the announcements call alone; the other calls keep their default.
HelpCenterSeams withAnnouncements(std::function<QCoro::Task<AnnouncementsPage>()> fetch) {
  HelpCenterSeams helpCenter;
  helpCenter.fetchAnnouncements = std::move(fetch);
  return helpCenter;
}

QWidget* announcementsPage(platform::ProviderContainer& c) { return new AnnouncementListPage(c); }
QWidget* ticketsPage(platform::ProviderContainer& c) { return new MyTicketsPage(c); }
// Id 101 fits the number TK000101 in `detail()`; the faked call ignores the id it is given.
QWidget* ticketPage(platform::ProviderContainer& c) { return new TicketDetailPage(c, 101); }

TEST(SupportScreenshots, Announcements) {
  // Three announcements with three different levels, one with its flag set and one with markup in
  // the title, put the variants in a single picture.
  const AnnouncementsPage page{
      {AnnouncementItem{u"服务维护通知"_s, u"香港线路将于周六凌晨 02:00 至 02:30 维护，期间请使用其他线路。"_s,
                        u"critical"_s, true},
       AnnouncementItem{u"新线路上线"_s, u"东京线路已开放给全部会员。"_s, u"info"_s, false},
       AnnouncementItem{u"<b>节假日客服时间</b>"_s, u"春节期间工单回复可能延迟。"_s, u"warning"_s, false}}};
  testing::captureScreens(
      u"support"_s, u"announcements"_s, chineseOnly(),
      [page](const ShotLanguage&) { return pushed(announcementsPage, withAnnouncements(answer(page))); },
      expectPlainText);
}

TEST(SupportScreenshots, AnnouncementsEmptyAndFailed) {
  // A default page has no items, which leads to the empty state rather than to an error.
  testing::captureScreens(
      u"support"_s, u"announcements-empty"_s, chineseOnly(),
      [](const ShotLanguage&) { return pushed(announcementsPage, withAnnouncements(answer(AnnouncementsPage{}))); },
      expectPlainText);
  testing::captureScreens(
      u"support"_s, u"announcements-error"_s, chineseOnly(),
      [](const ShotLanguage&) {
        // The type must be written out, since a message alone does not tell which page type the
        // call returns.
        return pushed(announcementsPage, withAnnouncements(failure<AnnouncementsPage>(u"网络请求失败"_s)));
      },
      expectPlainText);
}

TEST(SupportScreenshots, MyTickets) {
  HelpCenterSeams helpCenter;
  // Three tickets in three states, newest first. The long first subject puts the fitting of text
  // into the card in the picture.
  helpCenter.fetchMyTickets = answer(SupportTicketsPage{
      {ticket(103, u"视频一直卡顿，尤其是晚上八点以后，换线路也没有明显改善"_s, u"video_stuck"_s, u"in_progress"_s,
              u"2026-06-26T12:40:00Z"),
       ticket(102, u"续费后会员没有生效"_s, u"billing"_s, u"waiting_user"_s, u"2026-06-25T01:05:00Z"),
       ticket(101, u"连接香港线路失败"_s, u"connect_failed"_s, u"closed"_s, u"2026-06-20T09:30:00Z")}});
  testing::captureScreens(
      u"support"_s, u"my-tickets"_s, chineseOnly(),
      [helpCenter](const ShotLanguage&) { return pushed(ticketsPage, helpCenter); }, expectPlainText);
  HelpCenterSeams empty;
  empty.fetchMyTickets = answer(SupportTicketsPage{});
  testing::captureScreens(
      u"support"_s, u"my-tickets-empty"_s, chineseOnly(),
      [empty](const ShotLanguage&) { return pushed(ticketsPage, empty); }, expectPlainText);
  // Signed out needs both halves: the call fails as it does without a session, and the sign-in
  // state passed below is false, which makes the gate show its hint.
  HelpCenterSeams signedOut;
  signedOut.fetchMyTickets = failure<SupportTicketsPage>(u"请先登录"_s);
  testing::captureScreens(
      u"support"_s, u"my-tickets-signed-out"_s, chineseOnly(),
      [signedOut](const ShotLanguage&) { return pushed(ticketsPage, signedOut, false); }, expectPlainText);
}

TEST(SupportScreenshots, TicketDetail) {
  // The same conversation twice, once waiting for the user and once closed, so the two pictures
  // differ by status alone.
  for (const auto& [name, status] :
       {std::pair{u"ticket-detail"_s, u"waiting_user"_s}, std::pair{u"ticket-detail-closed"_s, u"closed"_s}}) {
    HelpCenterSeams helpCenter;
    // The detail is built once per status and kept in the function, which copies it into each
    // task.
    helpCenter.fetchTicketDetail = [d = detail(status)](qint64) -> QCoro::Task<SupportTicketDetail> { co_return d; };
    testing::captureScreens(
        u"support"_s, name, chineseOnly(), [helpCenter](const ShotLanguage&) { return pushed(ticketPage, helpCenter); },
        [](testing::ScreenHarness& screen, const ShotLanguage& language) {
          expectPlainText(screen, language);
          // The end of the page is shown, where the latest replies are.
          scrollToEnd(screen);
        });
  }
}

TEST(SupportScreenshots, SubmitTicket) {
  NodeInfo node;
  node.id = u"hk-01"_s;
  node.raw = platform::Json{{"line_id", "hk-line"}};
  const SubmitTicketPrefill prefill =
      SubmitTicketPrefill::from(u"连接超时：握手 10 秒内没有完成"_s, node, u"windows-poc-full-20260626"_s, u"pc-7"_s);
  HelpCenterSeams helpCenter;
  // Refuses each submission with an error code. The unreachable `co_return` is needed for the same
  // reason as in `failure()`.
  helpCenter.createTicket = [](CreateSupportTicketRequest) -> QCoro::Task<SupportTicketSummary> {
    throw HelpCenterApiException(u"bad"_s, u"err_help_center_url_forbidden"_s);
    co_return SupportTicketSummary{};
  };
  // The page receives the address of the closure's own copy of the prefill, and the scene holds
  // that closure, so the pointer does not refer to this test's local variable.
  const auto make = [prefill](platform::ProviderContainer& c) -> QWidget* { return new SubmitTicketPage(c, &prefill); };
  testing::captureScreens(
      u"support"_s, u"submit-ticket"_s, chineseOnly(),
      [make, helpCenter](const ShotLanguage&) { return pushed(make, helpCenter); }, expectPlainText);
  testing::captureScreens(
      u"support"_s, u"submit-ticket-error"_s, chineseOnly(),
      [make, helpCenter](const ShotLanguage&) {
        // The error exists only after an attempt, so the scene submits the prefilled form and
        // settles until the refusal has been shown.
        return pushed(make, helpCenter, true, [](testing::ScreenHarness& screen) {
          testing::click(testing::findByKey<QWidget>(screen.window(), u"submitTicket.submit"));
          screen.settle();
        });
      },
      [](testing::ScreenHarness& screen, const ShotLanguage& language) {
        expectPlainText(screen, language);
        scrollToEnd(screen);
      });
}

TEST(SupportScreenshots, HelpCenter) {
  // Signed out and signed in get separate picture names, so neither overwrites the other.
  for (const bool signedIn : {false, true}) {
    testing::captureScreens(
        u"support"_s, signedIn ? u"help-center"_s : u"help-center-signed-out"_s,
        [signedIn](const ShotLanguage&) {
          return pushed([](platform::ProviderContainer& c) -> QWidget* { return new HelpCenterPage(c); }, {}, signedIn,
                        [](testing::ScreenHarness& screen) {
                          // One question is opened so that the picture shows an answer next to
                          // closed questions.
                          screen.window().findChild<CompactFaqList*>()->tiles()[1]->setExpanded(true);
                        });
        },
        expectPlainText);
  }
  // A further picture for the lower part of the page, which the ones above may not reach.
  testing::captureScreens(
      u"support"_s, u"help-center-end"_s,
      [](const ShotLanguage&) {
        return pushed([](platform::ProviderContainer& c) -> QWidget* { return new HelpCenterPage(c); }, {}, false);
      },
      [](testing::ScreenHarness& screen, const ShotLanguage& language) {
        expectPlainText(screen, language);
        scrollToEnd(screen);
      });
}

TEST(SupportScreenshots, About) {
  const auto about = [](platform::ProviderContainer& c) -> QWidget* { return new AboutPage(c); };
  testing::captureScreens(
      u"support"_s, u"about"_s, [about](const ShotLanguage&) { return pushed(about, {}); }, expectPlainText);
  // The update result and the diagnostic details appear only after clicks, so this scene makes
  // both of them first.
  testing::captureScreens(
      u"support"_s, u"about-update"_s,
      [about](const ShotLanguage&) {
        return pushed(about, {}, true, [](testing::ScreenHarness& screen) {
          testing::click(testing::findByKey<QWidget>(screen.window(), u"about.checkUpdate"));
          // Settling between the clicks lets the update's answer arrive and the page lay itself
          // out before the next row is clicked.
          screen.settle();
          testing::click(testing::findByKey<QWidget>(screen.window(), u"about.diagnosticDetails"));
          screen.settle();
        });
      },
      [](testing::ScreenHarness& screen, const ShotLanguage& language) {
        expectPlainText(screen, language);
        for (ScrollBody* body : screen.window().findChildren<ScrollBody*>()) {
          // Halfway down, unlike `scrollToEnd`: with a maximum of 400 the bar goes to 200, which
          // brings the middle of the lengthened page into view.
          body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum() / 2);
        }
      });
  // The end of the page without an update check, so the details stay closed.
  testing::captureScreens(
      u"support"_s, u"about-end"_s, [about](const ShotLanguage&) { return pushed(about, {}); },
      [](testing::ScreenHarness& screen, const ShotLanguage& language) {
        expectPlainText(screen, language);
        scrollToEnd(screen);
      });
}

}  // namespace
}  // namespace brisvale
