/*
 * Checks which addresses reach the opener, what the returned task answers, and when the failure
 * text appears as a snack bar. Each call is awaited by a collecting coroutine while the virtual
 * scheduler runs whatever is pending; the result slot then holds the answer, or stays empty while
 * the opener is held back. The fixture puts a page on a navigator in a window with an overlay
 * host, because a failure is reported in the page's window and only while the page is still there.
 */
#include "widgets/link_opener.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "link_opener_fakes.h"
#include "platform/async/virtual_scheduler.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

using testing::FakeLinkOpener;

// An empty value means the task has not finished, which is different from finishing with false.
struct Opened {
  std::optional<bool> value;
};

// Both parameters are taken by value so that they live in the coroutine's frame. Callers drop the
// returned task; the coroutine goes on without it and the shared slot stays valid for it.
QCoro::Task<void> collect(QCoro::Task<bool> task, std::shared_ptr<Opened> into) {
  into->value = co_await std::move(task);
}

// A page pushed on a navigator in a window with an overlay host.
class LinkOpenerTest : public ::testing::Test {
 protected:
  LinkOpenerTest() {
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(new QWidget);
    layout->addWidget(navigator_);
    overlays_ = new OverlayHost(window_, scheduler_);
    window_.resize(800, 600);
    window_.show();
    page_ = new QWidget;
    navigator_->pushWithoutResult(page_);
    scheduler_.runPending();
  }

  std::shared_ptr<Opened> open(const QString& url) {
    auto opened = std::make_shared<Opened>();
    collect(openLegalUrl(page_, url, QStringLiteral("无法打开隐私政策页面"), fake_.opener()), opened);
    scheduler_.runPending();
    return opened;
  }

  QStringList snacks() const {
    QStringList all = overlays_->pendingSnackBarTexts();
    // The bar on screen goes in front of the waiting ones, so the list is in display order.
    if (!overlays_->currentSnackBarText().isEmpty()) all.prepend(overlays_->currentSnackBarText());
    return all;
  }

  platform::VirtualScheduler scheduler_;
  // Declared before the widgets, so the virtual scheduler is in use when they are built and still
  // in use when they are destroyed.
  platform::ScopedScheduler useScheduler_{scheduler_};
  QWidget window_;
  Navigator* navigator_;
  OverlayHost* overlays_;
  QPointer<QWidget> page_;
  FakeLinkOpener fake_;
};

TEST_F(LinkOpenerTest, OnlyWebAddressesWithAHostAndMailLinksReachTheOpener) {
  struct Case {
    const char* url;
    bool reachesOpener;
  };
  // The scheme is matched whatever its case. A drive path parses with its letter as the scheme, a
  // bare host name has no scheme, and the last two web forms have an empty host.
  const std::vector<Case> cases = {
      {"https://legal.tarnwick.example/privacy", true},
      {"HTTPS://legal.tarnwick.example/terms", true},
      {"http://legal.tarnwick.example", true},
      {"mailto:support@tarnwick.example", true},
      {"ftp://files.tarnwick.example/a", false},
      {"file:///C:/Windows/system32/calc.exe", false},
      {"javascript:alert(1)", false},
      {"C:/Windows/notepad.exe", false},
      {"legal.tarnwick.example/privacy", false},
      {"https://", false},
      {"http:///path-only", false},
      {"", false},
  };
  for (const Case& c : cases) {
    overlays_->clearSnackBars();
    // The fake keeps its calls across the cases, so the difference is what counts.
    const qsizetype callsBefore = fake_.opened().size();
    auto opened = open(QString::fromLatin1(c.url));
    // Asks whether the task has finished; the answer itself is compared on the next line.
    ASSERT_TRUE(opened->value) << c.url;
    EXPECT_EQ(*opened->value, c.reachesOpener) << c.url;
    EXPECT_EQ(fake_.opened().size() - callsBefore, c.reachesOpener ? 1 : 0) << c.url;
    EXPECT_EQ(snacks(), c.reachesOpener ? QStringList() : QStringList{QStringLiteral("无法打开隐私政策页面")}) << c.url;
  }
  // The opener gets the parsed address, not the text.
  EXPECT_EQ(fake_.opened().first(), QUrl(QStringLiteral("https://legal.tarnwick.example/privacy")));
}

TEST_F(LinkOpenerTest, ARefusingOrFailingOpenerShowsTheFailureAndAnswersFalse) {
  for (const FakeLinkOpener::Answer answer : {FakeLinkOpener::Answer::refused, FakeLinkOpener::Answer::fails}) {
    overlays_->clearSnackBars();
    fake_.answer(answer);
    auto opened = open(QStringLiteral("https://legal.tarnwick.example/terms"));
    ASSERT_TRUE(opened->value);
    EXPECT_FALSE(*opened->value);
    EXPECT_EQ(snacks(), QStringList{QStringLiteral("无法打开隐私政策页面")});
  }
}

TEST_F(LinkOpenerTest, NoSnackBarWhenThePageWasClosedWhileTheOpenerWorked) {
  fake_.answer(FakeLinkOpener::Answer::held);
  auto opened = open(QStringLiteral("https://legal.tarnwick.example/support"));
  EXPECT_FALSE(opened->value);
  // The page must be gone before release() delivers the failing answer. The task still has to
  // finish with false, but without a bar.
  navigator_->pop();
  scheduler_.runPending();
  fake_.release(false);
  scheduler_.runPending();
  ASSERT_TRUE(opened->value);
  EXPECT_FALSE(*opened->value);
  EXPECT_TRUE(snacks().isEmpty());
}

TEST_F(LinkOpenerTest, TheDefaultOpenerIsTheProcessWideOne) {
  FakeLinkOpener installed;
  const testing::ScopedLinkOpener use(installed.opener());
  auto opened = std::make_shared<Opened>();
  // No opener is passed, so the call has to find the one installed by the scoped object above.
  collect(openExternalUrl(page_, QStringLiteral("无法打开邮件应用"), QStringLiteral("mailto:support@tarnwick.example")),
          opened);
  scheduler_.runPending();
  EXPECT_EQ(opened->value, true);
  ASSERT_EQ(installed.opened().size(), 1);
  EXPECT_EQ(installed.opened().first().scheme(), QStringLiteral("mailto"));
}

}  // namespace
}  // namespace brisvale
