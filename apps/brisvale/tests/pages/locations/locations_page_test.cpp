// The locations page on screen: the tab it opens on, the line it ends with (once, by its own
// route), the warning dialog, the compact cards, state kept across a language change and a
// catalogue refresh, and a region chosen leading into the purchase flow.

#include "pages/locations/locations_page.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "app/app_page_factories.h"
#include "l10n/app_locale.h"
#include "locations_test_support.h"
#include "models/purchase_flow_args.h"
#include "pages/locations/dedicated_locations_tab.h"
#include "pages/locations/line_picker_list.h"
#include "pages/locations/shared_connection_picker_body.h"
#include "pages/plans/location_region_panel.h"
#include "platform/async/spawn.h"
#include "platform/storage/memory_preference_store.h"
#include "providers/dedicated_catalog_provider.h"
#include "qt_printers.h"
#include "region_panel_test_support.h"
#include "screen_harness.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/vpn_area.h"
#include "widget_finder.h"
#include "widgets/app_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using testing::click;
using testing::findByKey;
using testing::ScreenHarness;
using Kind = PurchaseProductKind;
using Group = DedicatedRegionGroup;

// Shows LocationsPage in a ScreenHarness with a scripted catalogue source and a placeholder
// purchase page, and drives it by mouse, keyboard and accessibility actions. open() puts the
// replacements in the container, starts the screen and pushes the page as a route. The value that
// route ends with lands in `result`, which chosenId() reads as a line id. Every user action needs
// a settle() before its effect is checked; showTab() and clickCard() include it. The tests then
// look at the result, the navigator, the overlays and the recorded purchases.
constexpr int kChina = 0;
constexpr int kInternational = 1;

class LocationsPageTest : public ::testing::Test {
 protected:
  // What a test varies, with defaults for a Chinese shared tab at full width. Tests use designated
  // initialisers, so the fields they name must follow the order of declaration, for example `type`
  // before `catalog`.
  struct Open {
    const char* language = "zh";
    QSize window{1100, 760};
    NodesLoadResult lines = testing::pickerLines();
    // Null opens the picker with no line selected.
    const char* selected = "hk-01";
    bool connected = false;
    bool operatorTabs = false;
    LocationPageType type = LocationPageType::shared;
    DedicatedCatalog catalog = testing::fullCatalog();
  };

  // The order matters: the container's overrides are in place before start(), and the page is made
  // after it, so nothing is built with the real catalogue source or purchase page.
  void open(Open o) {
    ScreenHarness::Options options;
    options.platformLocale = AppLocale(QString::fromLatin1(o.language));
    options.windowSize = o.window;
    screen = std::make_unique<ScreenHarness>(options);
    // The stores are built from the inside out: the source is given the preferences and the cache
    // is given the source, so each must exist before the next.
    preferences = std::make_unique<platform::MemoryPreferenceStore>(platform::Json::object());
    source = std::make_unique<FixedPreferenceStoreSource>(*preferences);
    cache = std::make_unique<LocalCacheStore>(*source);
    // The container gets this same object, so a test can change the answer later and have the
    // provider ask again.
    api->answer = o.catalog;
    screen->container().overrideWithValue(localCacheStoreProvider, cache.get());
    screen->container().overrideWithValue(dedicatedCatalogApiServiceProvider,
                                          std::shared_ptr<DedicatedCatalogApi>(api));
    PageFactories factories = appPageFactories();
    // Swaps in an empty widget that records its arguments. A test can then check how the purchase
    // flow was opened without running it, and can pop it like a real route.
    factories.purchaseFlowPage = [this](platform::ProviderContainer&, const PurchaseFlowArgs& args) -> QWidget* {
      purchases.push_back(args);
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("purchaseFlowPage"));
      return page;
    };
    screen->container().overrideWithValue(pageFactoriesProvider, factories);
    screen->start();

    // The helper turns the loaded lines and flags into the values the page takes, so the tests
    // start from the same kind of input as the picker.
    const LinePickerInput input = testing::pickerInput(o.lines, o.selected, o.connected, o.operatorTabs);
    LocationsPageArgs args{NodesLoadState(input.load, false),
                           input.selectedNode,
                           input.connectedNodeId,
                           input.connected,
                           input.showOperatorTabs,
                           o.type};
    page = new LocationsPage(screen->container(), args);
    // The push finishes when the route ends, so it is spawned rather than awaited; open() returns
    // with the page showing.
    platform::spawn(keep(screen->navigator().push(page), result), QStringLiteral("test: locations"));
    settle();
  }

  // The push's result lands in `into`, which outlives the test when the route ends after it.
  static QCoro::Task<void> keep(QCoro::Task<QVariant> pushed, std::shared_ptr<std::optional<QVariant>> into) {
    const QVariant value = co_await std::move(pushed);
    *into = value;
  }

  // Moves the harness's clock by one millisecond between two rounds: the first lets pending work
  // set its timers, the second handles what those timers started.
  void settle() {
    screen->settle();
    screen->scheduler().advanceBy(std::chrono::milliseconds(1));
    screen->settle();
  }

  SharedConnectionPickerBody& picker() { return page->picker(); }
  void showTab(int tab) {
    click(picker().tabs().tab(tab));
    settle();
  }
  // The cards are rows of an item view and not widgets, so the click goes to the viewport at the
  // card's centre, once revealCard has scrolled it into view. A failed ASSERT leaves just this
  // helper; the calling test goes on with the failure recorded.
  void clickCard(int tab, const char* node) {
    LinePickerList* list = picker().list(tab);
    const QRect rect = list->revealCard(QStringLiteral("node-card-") + QString::fromLatin1(node));
    ASSERT_FALSE(rect.isEmpty()) << node;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
  }
  // Gives nothing both while the page is open and after it ended without a line. A test that must
  // tell the two apart reads `result` itself.
  std::optional<QString> chosenId() const {
    if (!*result || !(*result)->isValid()) return std::nullopt;
    return (*result)->value<NodeInfo>().id;
  }
  // `page` is a QPointer and turns null when the widget is deleted, so this can be asked after the
  // route has gone.
  bool pageShown() const { return page && screen->navigator().isShown(page); }

  std::shared_ptr<testing::ScriptedCatalogApi> api = std::make_shared<testing::ScriptedCatalogApi>();
  std::unique_ptr<ScreenHarness> screen;
  std::unique_ptr<platform::MemoryPreferenceStore> preferences;
  std::unique_ptr<FixedPreferenceStoreSource> source;
  std::unique_ptr<LocalCacheStore> cache;
  std::vector<PurchaseFlowArgs> purchases;
  QPointer<LocationsPage> page;
  // Two levels: the optional is empty until the route ends, and the QVariant in it is invalid when
  // the page ended with no line chosen.
  std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
};

TEST_F(LocationsPageTest, FromTheHomeTheSharedTabIsFirstAndAChosenLineEndsThePageOnce) {
  open({});
  EXPECT_EQ(page->currentTab(), 0);
  EXPECT_EQ(picker().currentTab(), kChina);
  showTab(kInternational);
  LinePickerList* list = picker().list(kInternational);
  const QRect rect = list->revealCard(QStringLiteral("node-card-jp-01"));
  // A double click: the first ends the page, the second never reaches the home below.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  // No settle() between the clicks and the signal below, so all three attempts arrive before the
  // end of the route has been processed.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  // Raises the list's signal directly, as a late activation would, whatever the mouse events led
  // to.
  emit list->cardActivated(0);
  settle();
  EXPECT_EQ(chosenId(), QStringLiteral("jp-01"));
  // Just the home is left. A second pop for the same page would have taken away a route that was
  // not its own.
  EXPECT_EQ(screen->navigator().depth(), 1);
  EXPECT_NE(screen->navigator().top(), nullptr);
  EXPECT_EQ(screen->navigator().top(), screen->navigator().home());
}

TEST_F(LocationsPageTest, FromThePlansThePersonalTabIsFirstAndALineStillClosesThePage) {
  // Page tab 0 is the shared picker and tab 1 the personal one. The page type decides where it
  // opens, but does not stop the shared tab from ending the page.
  open({.selected = nullptr, .type = LocationPageType::personal});
  EXPECT_EQ(page->currentTab(), 1);
  click(page->tabs().tab(0));
  settle();
  clickCard(kChina, "cn-sh-01");
  EXPECT_EQ(chosenId(), QStringLiteral("cn-sh-01"));
  EXPECT_FALSE(pageShown());
}

TEST_F(LocationsPageTest, EnterChoosesTheCurrentCard) {
  open({});
  LinePickerList* list = picker().list(kChina);
  list->setFocus(Qt::TabFocusReason);
  // Makes the card current without the mouse, so that Return acts on this row and not on the
  // selected line's.
  list->setCurrentIndex(list->rows().indexOfKey(QStringLiteral("node-card-cn-sz-02")));
  QTest::keyClick(list, Qt::Key_Return);
  settle();
  EXPECT_EQ(chosenId(), QStringLiteral("cn-sz-02"));
}

TEST_F(LocationsPageTest, BackEndsThePageWithNoLine) {
  open({});
  QTest::keyClick(&screen->navigator(), Qt::Key_Escape);
  settle();
  // The route did end, which the first check shows; the invalid value says that it ended without a
  // line.
  ASSERT_TRUE(result->has_value());
  EXPECT_FALSE((*result)->isValid());
}

TEST_F(LocationsPageTest, ANonSelectableCardCannotBeChosen) {
  open({});
  showTab(kInternational);
  const QModelIndex index = picker().list(kInternational)->rows().indexOfKey(QStringLiteral("node-card-kr-01"));
  ASSERT_TRUE(index.isValid());
  EXPECT_FALSE(index.flags() & Qt::ItemIsEnabled);
  // Clicks the card all the same: the flag above describes the row, and this shows that a tap on
  // it has no effect.
  clickCard(kInternational, "kr-01");
  EXPECT_TRUE(pageShown());
  // Empty, not merely invalid: the route has not ended at all.
  EXPECT_FALSE(result->has_value());
}

// Readers get the cards a line can be chosen by as choices, the selected line's one selected,
// also after the rows were updated in place (a language change).
TEST_F(LocationsPageTest, ReadersGetTheSelectedLinesCardSelected) {
  open({.selected = "kr-02"});
  showTab(kInternational);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker().list(kInternational));
  ASSERT_NE(list, nullptr);
  // Finds a card by its accessible name, which is its row key, and returns whether it is
  // selectable and whether it is selected.
  const auto stateOf = [&](const char* node) {
    const QString key = QStringLiteral("node-card-") + QString::fromLatin1(node);
    for (int i = 0; i < list->childCount(); ++i) {
      if (QAccessibleInterface* cell = list->child(i); cell && cell->text(QAccessible::Name) == key) {
        return std::make_pair<bool, bool>(cell->state().selectable, cell->state().selected);
      }
    }
    // A missing card has to be reported here. The pair returned below is also what kr-01 is
    // expected to give, so its absence would otherwise pass unnoticed.
    ADD_FAILURE() << "no card " << key.toStdString();
    return std::make_pair(false, false);
  };
  // The first round keeps the language the page opened in; the second changes it while the page is
  // showing and reads the same list interface again.
  for (const char* language : {"zh", "en"}) {
    screen->chooseLanguage(QString::fromLatin1(language));
    settle();
    EXPECT_EQ(stateOf("kr-02"), std::make_pair(true, true)) << language;
    EXPECT_EQ(stateOf("kr-03"), std::make_pair(true, false)) << language;
    EXPECT_EQ(stateOf("kr-01"), std::make_pair(false, false)) << language;  // not selectable
  }
}

// A reader chooses a line through its card's choice action, as a tap does, and hears a region
// heading by its title.
TEST_F(LocationsPageTest, AReaderChoosesALineByItsCardAndHearsHeadingsByTheirTitles) {
  open({});
  LinePickerList* view = picker().list(kChina);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(list, nullptr);
  QStringList names;
  QAccessibleInterface* card = nullptr;
  // Collects the name of each cell the list exposes and keeps the wanted card. A child may be
  // null, so those are skipped.
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* cell = list->child(i);
    if (cell == nullptr) continue;
    names.append(cell->text(QAccessible::Name));
    if (names.last() == u"node-card-cn-sz-02") card = cell;
  }
  // Walks the model to learn which rows are region headings. For each one the title must be among
  // the names read out and the internal key must not.
  for (int row = 0; row < view->rows().rowCount(); ++row) {
    const QModelIndex index = view->rows().index(row);
    const QString key = index.data(LinePickerListModel::keyRole).toString();
    if (!key.startsWith(u"node-region-")) continue;
    EXPECT_TRUE(names.contains(index.data(Qt::DisplayRole).toString())) << key.toStdString();
    EXPECT_FALSE(names.contains(key)) << key.toStdString();
  }
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->actionInterface(), nullptr);
  // Checked before it is used: doAction returns nothing, so an unsupported name would show up just
  // as a missing result.
  ASSERT_TRUE(card->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  card->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  settle();
  EXPECT_EQ(chosenId(), QStringLiteral("cn-sz-02"));
}

TEST_F(LocationsPageTest, TheWarningIsADismissibleDialogInPlainText) {
  open({.language = "en"});
  showTab(kInternational);
  clickCard(kInternational, "kr-02");
  QWidget* box = screen->overlays().topModalContent();
  ASSERT_NE(box, nullptr);
  auto* dialog = qobject_cast<AppDialogBox*>(box);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->titleLabel().text(), u"Confirm location");
  ASSERT_NE(dialog->messageLabel(), nullptr);
  // The tags appear literally, so the server-style text was not rendered as rich text.
  EXPECT_EQ(dialog->messageLabel()->text(), u"<b>Busy</b>");
  EXPECT_TRUE(testing::labelsNotInPlainText(*box).isEmpty());

  // Cancel, Escape and a tap outside each keep the picker open.
  click(findByKey(*box, u"nodeWarning.cancel"));
  settle();
  EXPECT_EQ(screen->overlays().modalCount(), 0);
  clickCard(kInternational, "kr-02");
  QTest::keyClick(screen->overlays().topModalContent(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(screen->overlays().modalCount(), 0);
  clickCard(kInternational, "kr-02");
  // The parent of the dialog's content covers the area around it, so a point near its corner lies
  // outside the box.
  QWidget* barrier = screen->overlays().topModalContent()->parentWidget();
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4));
  settle();
  EXPECT_EQ(screen->overlays().modalCount(), 0);
  EXPECT_TRUE(pageShown());
  EXPECT_FALSE(result->has_value());

  // After three dismissals the same card still opens the dialog, and this time the choice goes
  // through to the result.
  clickCard(kInternational, "kr-02");
  click(findByKey(*screen->overlays().topModalContent(), u"nodeWarning.continue"));
  settle();
  EXPECT_EQ(chosenId(), QStringLiteral("kr-02"));
}

TEST_F(LocationsPageTest, AContinueAfterThePageWentPopsNothing) {
  open({});
  showTab(kInternational);
  clickCard(kInternational, "kr-02");
  QWidget* box = screen->overlays().topModalContent();
  ASSERT_NE(box, nullptr);
  // Takes the page away from under its open dialog, a state that clicks alone cannot reach while
  // the dialog covers the page.
  screen->navigator().removeRoute(page);
  settle();
  // The dialog may go with the page or outlive it. Both are accepted, and if it is still there its
  // continue button is pressed.
  if (screen->overlays().modalCount() > 0) {
    click(findByKey(*screen->overlays().topModalContent(), u"nodeWarning.continue"));
    settle();
  }
  // The home must still be there: a continue that popped the top route would have hit the home
  // instead of the page.
  EXPECT_EQ(screen->navigator().depth(), 1);
  ASSERT_TRUE(result->has_value());
  EXPECT_FALSE((*result)->isValid());
}

// A window width with the card layout expected at it; `actionColumn` is the width the list's
// delegate reserves in that layout.
struct CompactCase {
  int width;
  bool compact;
  int actionColumn;
};

// Takes WithParamInterface and not TestWithParam, because LocationsPageTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class LocationsPageCompactTest : public LocationsPageTest, public ::testing::WithParamInterface<CompactCase> {};

TEST_P(LocationsPageCompactTest, CardsUnder360AreCompact) {
  open({.window = QSize(GetParam().width, 760)});
  EXPECT_EQ(picker().isCompact(), GetParam().compact);
  EXPECT_EQ(picker().list(kChina)->delegate().metrics().actionColumn, GetParam().actionColumn);
  // And back when the window widens.
  screen->resize(QSize(1100, 760));
  // The same page is checked after the resize, so the layout has to follow the width and not be
  // fixed when the page is built.
  settle();
  EXPECT_FALSE(picker().isCompact());
}

// The two widths sit on either side of the limit: 359 is compact with a column of 48, 360 is not
// and has 56.
INSTANTIATE_TEST_SUITE_P(Widths, LocationsPageCompactTest,
                         ::testing::Values(CompactCase{359, true, 48}, CompactCase{360, false, 56}));

TEST_F(LocationsPageTest, OperatorTabsScrollFromTheLeadingEdge) {
  open({.operatorTabs = true});
  EXPECT_EQ(picker().tabs().count(), 4);
  EXPECT_TRUE(picker().tabs().usesLabelWidths());
  EXPECT_NE(findByKey(*page, u"node-tab-unavailable"), nullptr);
  // Tab 3 is there because operator tabs are on; with them the bar has four tabs, numbered from 0.
  showTab(3);
  EXPECT_TRUE(picker().list(3)->rows().indexOfKey(QStringLiteral("node-card-de-01")).isValid());
}

TEST_F(LocationsPageTest, TheBasicPickerShowsItsNoticeAndEmptyTexts) {
  open({.lines = testing::basicLines(), .selected = nullptr, .operatorTabs = true});
  ASSERT_NE(picker().notice(), nullptr);
  EXPECT_TRUE(picker().notice()->isVisibleTo(page));
  EXPECT_EQ(picker().notice()->text(), QString::fromUtf8("详情暂不可用，已显示基础列表。"));
  showTab(2);
  EXPECT_EQ(picker().currentTab(), 2);
  // The label takes the place of the list: one is visible exactly when the other is hidden, which
  // the check on the list below completes.
  EXPECT_TRUE(picker().emptyLabel(2)->isVisibleTo(page));
  EXPECT_EQ(picker().emptyLabel(2)->text(), QString::fromUtf8("暂无测试线路"));
  EXPECT_FALSE(picker().list(2)->isVisibleTo(page));
  showTab(0);
  // Ids in the basic list are plain, such as "sh", and a card from it ends the page like a
  // detailed one.
  clickCard(kChina, "sh");
  EXPECT_EQ(chosenId(), QStringLiteral("sh"));
}

TEST_F(LocationsPageTest, TabScrollAndRowsSurviveALanguageChange) {
  // 200 generated lines make the list far taller than the window, so there is something to scroll.
  NodesLoadResult many = testing::loadOfLines(devstack::generatedLinesAnswer(200, 3)["lines"]);
  open({.lines = many, .selected = nullptr});
  showTab(kInternational);
  LinePickerList* list = picker().list(kInternational);
  list->verticalScrollBar()->setValue(1500);
  settle();
  // Read back rather than assumed, as a scroll bar limits the value it is given to its range.
  const int scrolled = list->verticalScrollBar()->value();
  // At 0 the later comparison would hold even if the position had been reset, so the test stops
  // here instead.
  ASSERT_GT(scrolled, 0);
  // The row's key does not depend on the language, so finding it again at row 3 shows that the
  // order was kept.
  const QString key = list->rows().index(3).data(LinePickerListModel::keyRole).toString();
  screen->chooseLanguage(QStringLiteral("en"));
  settle();
  EXPECT_EQ(picker().currentTab(), kInternational);
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(list->rows().index(3).data(LinePickerListModel::keyRole).toString(), key);
  EXPECT_EQ(picker().tabs().label(kInternational), u"International");
  EXPECT_EQ(page->tabs().label(0), u"Shared");
}

TEST_F(LocationsPageTest, ARegionOpensThePlansAndBothDedicatedTabsShowIt) {
  open({.type = LocationPageType::personal});
  DedicatedLocationsTab& personal = page->dedicatedTab(Kind::personal);
  DedicatedLocationsTab& team = page->dedicatedTab(Kind::team);
  // The addresses are kept to show later that the panels were updated and not replaced.
  DedicatedScopedRegionPanel* personalPanel = &personal.panel();
  DedicatedScopedRegionPanel* teamPanel = &team.panel();
  EXPECT_FALSE(personal.viewPlansButton().isEnabled());  // no region, Mainland China

  click(findByKey(personal.panel().tabs(), u"loc-scope-international"));
  settle();
  // International needs no region: the flow can ask for it, so the button is on as soon as the
  // scope changes.
  EXPECT_TRUE(personal.viewPlansButton().isEnabled());
  click(findByKey(personal, u"dedicatedRegion.vultr-sg-1"));
  settle();
  // Choosing the region opened the flow without a press on "View plans", and it did so once.
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(purchases[0].kind(), Kind::personal);
  EXPECT_EQ(purchases[0].regionCode(), QStringLiteral("vultr-sg-1"));
  EXPECT_EQ(purchases[0].regionScope(), Group::international);

  // Leaves the placeholder purchase page, which ends the flow and brings the locations page back.
  screen->navigator().pop();
  settle();
  for (DedicatedLocationsTab* tab : {&personal, &team}) {
    EXPECT_TRUE(tab->selectedLabel().isVisibleTo(tab));
    EXPECT_TRUE(tab->selectedLabel().text().startsWith(QString::fromUtf8("已选：")));
    EXPECT_TRUE(tab->scopeLabel().isVisibleTo(tab));
  }
  // The Team tab keeps its own Mainland China scope: a region abroad does not open its plans.
  EXPECT_EQ(team.panel().activeScope(), Group::domestic);
  EXPECT_FALSE(team.viewPlansButton().isEnabled());

  // A refreshed catalogue updates the same panels in place; their tabs stay.
  api->answer =
      testing::readyCatalog({testing::regionJson("SG", "vultr-sg-1", "auto_purchase", 1, "新加坡", "Singapore")});
  // Changing the scripted answer has no effect by itself; invalidating the provider makes it ask
  // the source again.
  screen->container().invalidate(dedicatedCatalogProvider);
  settle();
  EXPECT_EQ(&personal.panel(), personalPanel);
  EXPECT_EQ(&team.panel(), teamPanel);
  EXPECT_EQ(personal.panel().activeScope(), Group::international);
  // The region is still in the new catalogue and the scope is unchanged, so the button stays on.
  EXPECT_TRUE(personal.viewPlansButton().isEnabled());
}

TEST_F(LocationsPageTest, TheChipPanelStaysOpenWhenThePageRebuilds) {
  // With this fallback catalogue the International scope shows its regions as chips, which the
  // check on chipBody() relies on.
  open({.type = LocationPageType::personal, .catalog = DedicatedCatalog::fallbackUnavailable()});
  DedicatedLocationsTab& personal = page->dedicatedTab(Kind::personal);
  click(findByKey(personal.panel().tabs(), u"loc-scope-international"));
  settle();
  ASSERT_NE(personal.panel().chipBody(), nullptr);
  click(findByKey(personal, u"locationRegion.more"));
  settle();
  // Kept for comparison: a rebuilt body would have another address and would start folded.
  LocationRegionPanel* chips = personal.panel().chipBody();
  ASSERT_TRUE(chips->isExpanded());
  // Another tab's scope change rebuilds the page; this panel keeps its body and its state.
  page->actions().scopeChanged(Kind::team, Group::international);
  settle();
  EXPECT_EQ(personal.panel().chipBody(), chips);
  EXPECT_TRUE(chips->isExpanded());
  EXPECT_EQ(personal.panel().activeScope(), Group::international);
}

}  // namespace
}  // namespace brisvale
