// The region panels on screen: the built-in choices while the catalogue loads, the catalogue's
// cards, the tab and the chip panel's expansion across rebuilds of the owner and tab switches,
// a selection across a catalogue refresh, and the featured grid's columns.

#include "pages/plans/dedicated_scoped_region_panel.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "l10n/app_locale.h"
#include "models/dedicated_catalog_cache.h"
#include "pages/plans/location_region_panel.h"
#include "pages/plans/region_scope_bodies.h"
#include "platform/storage/memory_preference_store.h"
#include "providers/dedicated_catalog_provider.h"
#include "region_panel_test_support.h"
#include "screen_harness.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "widget_finder.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/tappable.h"

namespace brisvale {
namespace {

using testing::click;
using testing::findByKey;
using testing::readyCatalog;
using testing::regionJson;
using testing::ScreenHarness;
using testing::ScriptedCatalogApi;
using Group = DedicatedRegionGroup;
using namespace Qt::Literals::StringLiterals;

// What a locations tab does with the panel: holds the selection, records the reports, and
// rebuilds the panel with the new selection after each.
class PanelOwner final : public QWidget {
 public:
  // The initializer list runs before the body, so fields() already finds the kind, scope and
  // selected code when the panel is built from them below.
  PanelOwner(platform::ProviderContainer& container, PurchaseProductKind kind, std::optional<Group> scope,
             std::optional<QString> selected)
      : kind_(kind), scope_(scope), selected_(std::move(selected)) {
    panel = new DedicatedScopedRegionPanel(container, fields(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(panel);
    layout->addStretch(1);
  }

  // Builds the fields afresh from the owner's current state, so a selection made since the last
  // call is carried in. Both callbacks capture this and call back into fields() through rebuild(),
  // which means the panel has new fields set on it while it is still inside its own report.
  DedicatedScopedRegionPanel::Fields fields() {
    return {.kind = kind_,
            .selectedRegionCode = selected_,
            .initialScope = scope_,
            .onRegionSelected =
                [this](const QString& code, Group group) {
                  // The report is recorded and selected_ updated before rebuild(); the other way
                  // round, fields() would hand the panel the previous code and the tapped region
                  // would not show as selected.
                  regions.emplace_back(code, group);
                  selected_ = code;
                  rebuild();
                },
            .onScopeChanged =
                [this](Group group) {
                  // scope_ stays as it was, so the rebuild passes the old first scope again. The
                  // panel has to keep the tab the user chose by itself, and the tests rely on
                  // that.
                  scopes.push_back(group);
                  rebuild();
                }};
  }
  void rebuild() { panel->setFields(fields()); }
  // Changes the first scope after the panel exists, the one case where a rebuild carries a
  // different initialScope.
  void rebuildWithScope(std::optional<Group> scope) {
    scope_ = scope;
    rebuild();
  }

  DedicatedScopedRegionPanel* panel = nullptr;
  std::vector<std::pair<QString, Group>> regions;
  std::vector<Group> scopes;

 private:
  PurchaseProductKind kind_;
  std::optional<Group> scope_;
  std::optional<QString> selected_;
};

class DedicatedScopedRegionPanelTest : public ::testing::Test {
 protected:
  // An aggregate, so a test names just the fields it departs from, as in start({.language = "en",
  // .kind = PurchaseProductKind::team}). Without a scope the panel picks its own first tab.
  struct Start {
    const char* language = "zh";
    PurchaseProductKind kind = PurchaseProductKind::personal;
    std::optional<Group> scope;
    std::optional<QString> selected;
    std::optional<DedicatedCatalog> stored;  // a copy stored 5 minutes ago (refreshed at once)
  };

  // Builds the screen around a PanelOwner. The order matters: the stored copy goes into the
  // preferences first, then the cache is built over them, then both providers are overridden, and
  // last the screen starts and creates the panel, whose first read must already meet the
  // overrides. A test that wants a prepared answer sets api->answer before calling this.
  void start(Start s) {
    ScreenHarness::Options options;
    options.platformLocale = AppLocale(QString::fromLatin1(s.language));
    options.windowSize = QSize(1100, 2000);  // everything on screen, so clicks land
    screen = std::make_unique<ScreenHarness>(options);
    platform::Json values = platform::Json::object();
    if (s.stored) {
      // The age is counted from the harness scheduler's clock, not the wall clock, so the copy is
      // five minutes old on every run.
      const platform::Json envelope{
          {"saved_at", platform::toUtf8(platform::formatIso(screen->scheduler().now() - std::chrono::minutes(5)))},
          {"data", encodeDedicatedCatalog(*s.stored)}};
      values[CacheKeys::dedicatedCatalog] = platform::dumpJson(envelope);
    }
    // The layers are built from the bottom up: the store with the values, the source over the
    // store, the cache over the source. With no stored catalogue the values are an empty object
    // and the panel starts without a cached copy.
    preferences = std::make_unique<platform::MemoryPreferenceStore>(values);
    source = std::make_unique<FixedPreferenceStoreSource>(*preferences);
    cache = std::make_unique<LocalCacheStore>(*source);
    screen->container().overrideWithValue(localCacheStoreProvider, cache.get());
    screen->container().overrideWithValue(dedicatedCatalogApiServiceProvider,
                                          std::shared_ptr<DedicatedCatalogApi>(api));
    screen->start([this, s](platform::ProviderContainer& container) {
      // The raw pointer is kept so that the helpers below can search under the owner; it is null
      // until the screen has started.
      owner = new PanelOwner(container, s.kind, s.scope, s.selected);
      return owner;
    });
    settle();
  }
  // Runs what is queued and lets the store's writes (a zero delay) complete.
  void settle() {
    // Queued work goes first because it may schedule the writes; the clock then moves one
    // millisecond so that timers with a zero delay come due.
    screen->settle();
    screen->scheduler().advanceBy(std::chrono::milliseconds(1));
  }

  DedicatedScopedRegionPanel& panel() { return *owner->panel; }
  // Clicks the widget with the key and settles, so the owner's rebuild is complete when the next
  // expectation runs.
  void tap(QStringView key) {
    click(findByKey(*owner, key));
    settle();
  }
  // Tiles are found by the prefix plus the region code, so "CN-SH" looks up
  // "dedicatedRegion.CN-SH". Chips use their own prefix, which keeps the two kinds apart for the
  // same code.
  RegionTile* tile(QStringView code) { return findByKey<RegionTile>(*owner, u"dedicatedRegion."_s + code.toString()); }
  RegionChip* chip(QStringView code) { return findByKey<RegionChip>(*owner, u"regionChip."_s + code.toString()); }
  // Being found is not the same as being on screen: a chip behind the toggle still exists.
  // isVisibleTo() asks whether the widget would show with the window, taking hidden parents into
  // account, and a missing widget counts as not shown.
  bool shown(const QWidget* widget) { return widget != nullptr && widget->isVisibleTo(&screen->window()); }
  // Widgets with the key that show (replaced ones wait hidden for their deletion).
  int shownWithKey(QStringView key) {
    int count = 0;
    for (QWidget* widget : testing::findAllByKey(*owner, key)) count += shown(widget) ? 1 : 0;
    return count;
  }

  // Created with the fixture and not in start(), so a test can script the answer beforehand and
  // complete the held fetch afterwards.
  std::shared_ptr<ScriptedCatalogApi> api = std::make_shared<ScriptedCatalogApi>();
  std::unique_ptr<ScreenHarness> screen;
  std::unique_ptr<platform::MemoryPreferenceStore> preferences;
  std::unique_ptr<FixedPreferenceStoreSource> source;
  std::unique_ptr<LocalCacheStore> cache;
  PanelOwner* owner = nullptr;
};

TEST_F(DedicatedScopedRegionPanelTest, WhileTheCatalogueLoadsTheBuiltInChoicesShow) {
  start({});  // the fetch is held: the panel sees the empty catalogue
  // The fetch has been asked for but not answered, so what follows describes the waiting state.
  EXPECT_EQ(api->fetches, 1);
  EXPECT_EQ(panel().activeScope(), Group::domestic);
  EXPECT_EQ(panel().tabs().label(0), u"中国大陆"_s);
  ASSERT_NE(panel().domesticBody(), nullptr);
  QStringList cities;
  for (RegionTile* row : panel().domesticBody()->rows()) {
    cities.append(row->label());
    EXPECT_TRUE(row->showsReview());
    EXPECT_FALSE(row->isSelected());
  }
  // Compared as an ordered list, so a change in the order of the built-in cities fails as well as
  // a missing one.
  EXPECT_EQ(cities, (QStringList{u"广州"_s, u"上海"_s, u"成都"_s, u"北京"_s}));

  tap(u"dedicatedRegion.CN-SH");
  ASSERT_EQ(owner->regions.size(), 1u);
  EXPECT_EQ(owner->regions[0], std::make_pair(u"CN-SH"_s, Group::domestic));
  EXPECT_TRUE(tile(u"CN-SH")->isSelected());  // shown selected once the owner passed it back

  tap(u"loc-scope-international");
  // The tab switch reaches the owner through onScopeChanged and leaves the region reports at the
  // single one from the Shanghai tap.
  EXPECT_EQ(owner->scopes, std::vector<Group>{Group::international});
  EXPECT_EQ(owner->regions.size(), 1u);  // switching selects nothing
  ASSERT_NE(panel().chipBody(), nullptr);
  for (RegionChip* c : panel().chipBody()->recommendedChips()) EXPECT_FALSE(c->isSelected());  // CN-SH is not here

  tap(u"regionChip.SG");
  EXPECT_EQ(owner->regions.back(), std::make_pair(u"SG"_s, Group::international));
  EXPECT_TRUE(chip(u"SG")->isSelected());

  // Completes the fetch held since start(), now that a selection and a tab switch have already
  // happened.
  api->held.complete(DedicatedCatalog::fallbackUnavailable());
  settle();
  EXPECT_NE(panel().chipBody(), nullptr);  // unavailable: still the built-in chips
  EXPECT_TRUE(testing::labelsNotInPlainText(*owner).isEmpty());
}

TEST_F(DedicatedScopedRegionPanelTest, ExpansionAndScopeSurviveRebuildsAndEndOnATabSwitch) {
  api->answer = DedicatedCatalog::fallbackEmpty();
  start({.scope = Group::international, .selected = u"JP"_s});
  EXPECT_EQ(panel().activeScope(), Group::international);
  EXPECT_TRUE(owner->scopes.empty());  // not reported when it starts there
  // The pointer is kept to compare identity later: the same address after a rebuild means the chip
  // panel was updated in place, and that is what preserves its expansion.
  LocationRegionPanel* chips = panel().chipBody();
  ASSERT_NE(chips, nullptr);
  EXPECT_FALSE(chips->isExpanded());
  EXPECT_TRUE(chip(u"JP")->isSelected());
  EXPECT_FALSE(shown(chip(u"JP")));  // selected, but behind the toggle

  tap(u"locationRegion.more");
  EXPECT_TRUE(chips->isExpanded());
  EXPECT_TRUE(shown(chip(u"JP")));

  tap(u"regionChip.FR");  // the owner rebuilds the panel with the new code
  EXPECT_EQ(panel().chipBody(), chips);
  EXPECT_TRUE(chips->isExpanded());
  EXPECT_TRUE(chip(u"FR")->isSelected());
  EXPECT_FALSE(chip(u"JP")->isSelected());

  // The owner now passes domestic while the international tab is open. initialScope counts for the
  // first build, so neither the tab nor the chip panel may change.
  owner->rebuildWithScope(Group::domestic);  // another first scope does not move the tab
  settle();
  EXPECT_EQ(panel().activeScope(), Group::international);
  EXPECT_EQ(panel().chipBody(), chips);
  EXPECT_TRUE(chips->isExpanded());

  screen->chooseLanguage(u"en"_s);  // retranslated in place
  EXPECT_EQ(panel().chipBody(), chips);
  EXPECT_TRUE(chips->isExpanded());
  EXPECT_EQ(chip(u"FR")->label(), u"France · Review"_s);

  // Goes away and comes back. The reports hold exactly these two switches, in order, because the
  // starting scope was never reported.
  tap(u"loc-scope-domestic");
  tap(u"loc-scope-international");
  EXPECT_EQ(owner->scopes, (std::vector<Group>{Group::domestic, Group::international}));
  // Read from the panel again instead of through chips, since the switch replaced the body and the
  // old pointer may no longer be valid.
  ASSERT_NE(panel().chipBody(), nullptr);
  EXPECT_FALSE(panel().chipBody()->isExpanded());  // a new panel after the switch
  // The selection lives in the owner and survives the switch, while the expansion lived in the
  // replaced panel and is lost. FR is therefore selected but hidden behind the toggle again.
  EXPECT_TRUE(chip(u"FR")->isSelected());
  EXPECT_FALSE(shown(chip(u"FR")));
}

TEST_F(DedicatedScopedRegionPanelTest, CatalogueCardsKeepTheSamePlaceSelectedAcrossARefresh) {
  // The stored copy gives the panel real cards before the fetch answers. In it jp-tokyo-1 needs
  // manual confirmation and vultr-sg-1 can be bought at once, so one card of each sort is on
  // screen.
  start({.scope = Group::international,
         .selected = u"jp-tokyo-1"_s,
         .stored = readyCatalog({regionJson("JP", "jp-tokyo-1", "manual_confirm", 5, "东京 1", "Tokyo 1"),
                                 regionJson("SG", "vultr-sg-1", "auto_purchase", 2, "新加坡", "Singapore")})});
  CatalogInternationalRegionPanel* body = panel().catalogBody();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(tile(u"jp-tokyo-1")->isSelected());
  EXPECT_TRUE(tile(u"jp-tokyo-1")->showsReview());
  EXPECT_FALSE(tile(u"vultr-sg-1")->isSelected());
  EXPECT_FALSE(tile(u"vultr-sg-1")->isReviewMarked());
  // The hint shows because one card, Tokyo, is marked for review; it goes once the refresh leaves
  // none.
  EXPECT_TRUE(body->showsReviewHint());
  EXPECT_TRUE(body->sectionTitles().isEmpty());

  // The background refresh lists the same place under another code, opening at once.
  api->held.complete(readyCatalog({regionJson("JP", "vultr-jp-tokyo-2", "auto_purchase", 9, "", "Tokyo 2"),
                                   regionJson("SG", "vultr-sg-1", "auto_purchase", 2, "新加坡", "Singapore")}));
  settle();
  // The refresh replaces the cards inside the same body instead of building another one.
  EXPECT_EQ(panel().catalogBody(), body);
  // Counts shown widgets instead of expecting a null lookup, because the replaced tile may still
  // exist, hidden, until its deletion runs.
  EXPECT_EQ(shownWithKey(u"dedicatedRegion.jp-tokyo-1"), 0);
  // Nothing was tapped and the owner was built with jp-tokyo-1, yet the new code is selected: the
  // panel matches the place, not just the exact code.
  EXPECT_TRUE(tile(u"vultr-jp-tokyo-2")->isSelected());
  EXPECT_FALSE(body->showsReviewHint());

  tap(u"dedicatedRegion.vultr-sg-1");
  EXPECT_EQ(owner->regions.back(), std::make_pair(u"vultr-sg-1"_s, Group::international));
  EXPECT_TRUE(tile(u"vultr-sg-1")->isSelected());
  EXPECT_FALSE(tile(u"vultr-jp-tokyo-2")->isSelected());
}

TEST_F(DedicatedScopedRegionPanelTest, MainlandOfferOffShowsOnlyTheComingSoonCard) {
  // The catalogue does list CN-SH, but the last argument turns the mainland offer off, so the card
  // must win over the listed region.
  api->answer = readyCatalog({regionJson("SG", "sg-1", "auto_purchase", 1)},
                             {regionJson("CN", "CN-SH", "manual_confirm", 1)}, false);
  start({.language = "en", .kind = PurchaseProductKind::team});
  ASSERT_NE(panel().domesticBody(), nullptr);
  EXPECT_TRUE(panel().domesticBody()->showsComingSoon());
  EXPECT_TRUE(shown(findByKey(*owner, u"domesticScope.comingSoon")));
  EXPECT_NE(testing::findByText(*owner, u"Mainland China team lines are coming soon."_s), nullptr);
  // The listed mainland region must not appear next to the card.
  EXPECT_EQ(shownWithKey(u"dedicatedRegion.CN-SH"), 0);
}

TEST(RegionFeaturedGridTest, TwoColumnsFromThreeHundredFortyPixelsOfItsOwnWidth) {
  RegionFeaturedGrid grid;
  QList<RegionTileModel> tiles;
  for (const char* code : {"a-1", "b-1", "c-1"}) {
    RegionTileModel tile;
    tile.item.regionCode = QString::fromLatin1(code);
    tile.item.label = tile.item.regionCode;
    tiles.append(tile);
  }
  grid.setTiles(tiles, u"需确认"_s, {});
  grid.show();
  // The widths sit on both sides of the limit: 339 pixels gives one column of flat tiles, 340
  // gives two columns of taller ones. The aspect is width divided by height.
  const struct {
    int width;
    int columns;
    double aspect;
  } cases[] = {{339, 1, 4.8}, {340, 2, 2.8}, {600, 2, 2.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // The height comes from the grid itself, so the rows are neither stretched nor squeezed and
    // the tiles' proportions can be measured.
    grid.resize(c.width, grid.heightForWidth(c.width));
    // Applies the layout at once; otherwise the geometry read below could still be that of the
    // previous width.
    grid.layout()->activate();
    EXPECT_EQ(grid.columns(), c.columns);
    const QRect first = grid.tiles()[0]->geometry();
    const QRect second = grid.tiles()[1]->geometry();
    // In one column both tiles start at the same x, in two columns the second starts further
    // right, so this checks the real placement besides the reported column count.
    EXPECT_EQ(second.x() > first.x(), c.columns == 2);
    // The tolerance absorbs rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(first.width()) / first.height(), c.aspect, 0.1);
  }
}

}  // namespace
}  // namespace brisvale
