/*
 * Checks the three legal and support rows: their texts, the page each tapped row opens and the
 * snack bar shown when opening fails. The fixture puts the rows on a harness screen in a chosen
 * language, with either an opener of the test's own or the default one, whose requests the harness
 * records. A tap goes by key and settles the screen, so address and snack bar can be read right
 * after it. The last test places the rows below a sign-in hint and uses the keyboard.
 */
#include "pages/legal_compliance_entries.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "config/build_settings.h"
#include "pages/login_required_hint.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/compact_action_group.h"
#include "widgets/content_section_header.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/primary_action_button.h"

namespace brisvale {
namespace {

using testing::FakeLinkOpener;
using testing::ScreenHarness;

class LegalComplianceEntriesTest : public ::testing::Test {
 protected:
  // Has to come before `tap` or any use of `entries_`. An empty `opener` leaves the choice to the
  // widget, which then uses the harness's links.
  void start(const char* language, LinkOpener opener = {}) {
    ScreenHarness::Options options;
    options.platformLocale = AppLocale(QString::fromLatin1(language));
    screen_ = std::make_unique<ScreenHarness>(options);
    screen_->start([this, opener](platform::ProviderContainer& container) {
      // The builder hands the widget to the harness, and `entries_` remains a plain pointer that
      // deletes nothing.
      entries_ = new LegalComplianceEntries(container, opener);
      return entries_;
    });
  }

  void tap(const char16_t* key) {
    testing::click(testing::findByKey<CompactActionRow>(*entries_, key));
    screen_->settle();
  }

  std::unique_ptr<ScreenHarness> screen_;
  LegalComplianceEntries* entries_ = nullptr;
};

TEST_F(LegalComplianceEntriesTest, ChineseRowsAndTheTappedRowsFailureText) {
  FakeLinkOpener refusing;
  refusing.answer(FakeLinkOpener::Answer::refused);
  start("zh", refusing.opener());
  EXPECT_EQ(entries_->header().title(), QStringLiteral("法律与合规"));
  QStringList titles;
  // Title and subtitle are joined by a bar, so one list comparison covers the texts, their pairing
  // and the order of the rows.
  for (const CompactActionRow* row : entries_->rows()) titles << row->title() + u'|' + row->subtitle();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("隐私政策|了解我们如何收集与使用数据"),
                                 QStringLiteral("服务条款|使用本服务的条款与条件"),
                                 QStringLiteral("帮助与支持|客服联系方式与常见问题")}));
  tap(u"legal.terms");
  EXPECT_EQ(screen_->overlays().currentSnackBarText(), QStringLiteral("无法打开服务条款页面"));
  ASSERT_EQ(refusing.opened().size(), 1);
  const QString base = BuildSettings::text(BuildSettings::legalSiteBase);
  EXPECT_EQ(refusing.opened().first(), QUrl(LegalComplianceEntries::legalAddress(QStringLiteral("/terms"))));
  // A configured base may end in a slash, while the path brings its own. Dropping the last
  // character of such a base lets the prefix check hold for both spellings.
  EXPECT_TRUE(refusing.opened().first().toString().startsWith(base.endsWith(u'/') ? base.chopped(1) : base));
  EXPECT_TRUE(refusing.opened().first().toString().endsWith(QStringLiteral("/terms")));
}

TEST_F(LegalComplianceEntriesTest, WithoutAnOpenerTheDefaultOneOpensTheRowsPage) {
  start("en");
  EXPECT_EQ(entries_->header().title(), QStringLiteral("Legal & compliance"));
  tap(u"legal.support");
  ASSERT_EQ(screen_->links().opened().size(), 1);
  EXPECT_EQ(screen_->links().opened().first().path(), QStringLiteral("/support"));
  // A successful opening shows no snack bar, so the text checked at the end can only come from the
  // second tap.
  EXPECT_TRUE(screen_->overlays().currentSnackBarText().isEmpty());
  // A failing system opener: the English failure text of that row.
  screen_->links().answer(FakeLinkOpener::Answer::fails);
  tap(u"legal.privacy");
  EXPECT_EQ(screen_->overlays().currentSnackBarText(), QStringLiteral("Could not open privacy policy"));
}

// The desktop finish of a page built from the shared parts: Tab visits the sign-in button and
// the three rows in reading order, and Enter on a focused row opens its page.
TEST(SharedPartsKeyboardTest, TabVisitsTheTappablePartsInReadingOrderAndEnterActs) {
  ScreenHarness screen;
  LoginRequiredHint* hint = nullptr;
  LegalComplianceEntries* legal = nullptr;
  screen.start([&](platform::ProviderContainer& container) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    hint = new LoginRequiredHint(container, QStringLiteral("登录后即可查看工单"));
    legal = new LegalComplianceEntries(container);
    layout->addWidget(hint);
    layout->addWidget(legal);
    return page;
  });
  const QList<QWidget*> chain = testing::tabChain(*screen.navigator().home());
  // One sign-in button and three rows. The size is asserted first because `at` needs a valid
  // index.
  ASSERT_EQ(chain.size(), 4);
  EXPECT_EQ(chain.at(0), &hint->signInButton());
  EXPECT_EQ(chain.at(1), legal->rows().at(0));
  EXPECT_EQ(chain.at(3), legal->rows().at(2));
  EXPECT_TRUE(testing::isReadingOrder(screen.window(), chain));

  // Focus goes straight to the second row, so the Enter check does not depend on the Tab chain.
  legal->rows().at(1)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(legal->rows().at(1), Qt::Key_Return);
  screen.settle();
  ASSERT_EQ(screen.links().opened().size(), 1);
  EXPECT_EQ(screen.links().opened().first().path(), QStringLiteral("/terms"));
}

}  // namespace
}  // namespace brisvale
