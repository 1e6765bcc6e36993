// Screenshots of the locations page for a person to look at (label "screenshots"): each picker
// tab with the sample lines, three lines (a long name, no latency, an empty Mainland China tab)
// and 200 lines, the operator tabs, the basic picker, the warning dialog, and the dedicated tabs
// (both scopes, a region selected, the fallback catalogue); in both languages, at 1100, 360 and
// 359 px wide (either side of the compact cards), DPR 1 and 2.

#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "locations_test_support.h"
#include "pages/locations/dedicated_locations_tab.h"
#include "pages/locations/line_picker_list.h"
#include "pages/locations/locations_page.h"
#include "pages/locations/shared_connection_picker_body.h"
#include "providers/dedicated_catalog_provider.h"
#include "region_panel_test_support.h"
#include "screen_capture.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "tools/devstack/backend/vpn_area.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/tappable.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;
using namespace Qt::Literals::StringLiterals;

// Renders LocationsPage in many states and hands each to captureScreens for a person to compare. A
// Scene describes the state, and capture() turns it into three callbacks: one builds the page in a
// fresh container, one brings it to the wanted tab or state, one runs on the finished screen. The
// first two share the page through a holder, so the building step has to run first. The one
// automatic check is that no label treats its text as rich text; the line builders supply unusual
// content such as very long names.
NodesLoadResult threeLines() {
  platform::Json lines = platform::Json::array();
  for (const platform::Json& line : devstack::sampleLines()) {
    // These are ids of lines. A scene selects by the id of a node under a line, such as "us-01",
    // which is a different value.
    if (line["id"] == "hk" || line["id"] == "us-west") lines.push_back(line);
  }
  lines.push_back(platform::parseJson(R"json(
  {"id": "jp-long", "name": "东京", "country": "JP", "country_name": "日本", "region": "tokyo", "region_name": "东京",
   "tags": [], "status": "public", "health": "healthy",
   "candidates": [
     {"candidate_id": "jp-long-a", "node_id": "jp-long-01",
      "name": "东京 Premium Gaming Low-Latency Backbone 超长线路名称 01 (IPLC)", "country": "JP", "region": "tokyo",
      "region_name": "东京 Premium Gaming Low-Latency Backbone 超长线路名称 01 (IPLC)", "endpoint_label": "203.0.113.90:51820", "status": "public", "health": "healthy",
      "selectable": true}
   ]})json"));
  return testing::loadOfLines(lines);
}

// Goes through all the scroll bodies in the window, so it does not need to know which tab is
// showing. A body that already fits has a maximum equal to its start and stays put.
void scrollToEnd(testing::ScreenHarness& screen) {
  for (auto* body : screen.window().findChildren<ScrollBody*>()) {
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
  }
}

// One state of the page to capture. The defaults give a connected shared tab with the sample
// lines, so a test names just what differs, in the order of declaration.
struct Scene {
  NodesLoadResult lines = testing::pickerLines();
  const char* selected = "hk-01";
  bool connected = true;
  bool operatorTabs = false;
  LocationPageType type = LocationPageType::shared;
  int pickerTab = 0;
  std::optional<DedicatedCatalog> catalog = testing::fullCatalog();
  // Runs once the picker tab is chosen and settled; it may click further or open a dialog, and the
  // screen is settled again after it.
  std::function<void(testing::ScreenHarness&, LocationsPage&)> after;
  bool atEnd = false;  // scrolled to the end at each size
};

// The catalogue comes from a scripted source; the cache is the harness's in-memory store.
struct Sources {
  // Reads the container's own store source, so it needs a container in which that provider is
  // already set up.
  explicit Sources(platform::ProviderContainer& container)
      : cache(*container.read(preferenceStoreSourceProvider)), api(std::make_shared<testing::ScriptedCatalogApi>()) {}
  LocalCacheStore cache;
  std::shared_ptr<testing::ScriptedCatalogApi> api;
};

void capture(const QString& name, const Scene& scene) {
  testing::CaptureOptions options;
  // 360 and 359 lie on either side of the width at which cards turn compact.
  options.sizes = {QSize(1100, 760), QSize(360, 760), QSize(359, 760)};
  // The inner pointer is filled while a page is being built, and the outer one is shared by copies
  // of the callback. This keeps the cache alive after the callback returns, which the container
  // needs because it is given just the cache's address.
  auto sources = std::make_shared<std::unique_ptr<Sources>>();
  // A QPointer, so that the holder does not keep a dangling address once a page has been deleted
  // between captures.
  auto page = std::make_shared<QPointer<LocationsPage>>();
  testing::captureScreens(
      u"pages/locations"_s, name, options,
      [scene, sources, page](const ShotLanguage&) {
        return testing::ScreenshotScene{
            [scene, sources, page](platform::ProviderContainer& c) {
              *sources = std::make_unique<Sources>(c);
              (*sources)->api->answer = scene.catalog;
              c.overrideWithValue(localCacheStoreProvider, &(*sources)->cache);
              c.overrideWithValue(dedicatedCatalogApiServiceProvider,
                                  std::shared_ptr<DedicatedCatalogApi>((*sources)->api));
              const LinePickerInput input =
                  testing::pickerInput(scene.lines, scene.selected, scene.connected, scene.operatorTabs);
              auto* made = new LocationsPage(
                  c, LocationsPageArgs{NodesLoadState(input.load, false), input.selectedNode, input.connectedNodeId,
                                       input.connected, input.showOperatorTabs, scene.type});
              *page = made;
              return made;
            },
            [scene, page](testing::ScreenHarness& screen) {
              screen.scheduler().advanceBy(std::chrono::milliseconds(1));  // the catalogue's cache write
              // Tab 0 is the one the picker opens on for these scenes, so it needs no click.
              if (scene.pickerTab != 0) testing::click((*page)->picker().tabs().tab(scene.pickerTab));
              screen.settle();
              // Called after the tab change has settled, because the step may look for widgets or
              // rows of the new tab.
              if (scene.after) scene.after(screen, **page);
              screen.settle();
            }};
      },
      [scene](testing::ScreenHarness& screen, const ShotLanguage&) {
        // Scrolls here and not once in advance: another width gives another content height, so the
        // end has to be found anew.
        if (scene.atEnd) scrollToEnd(screen);
        EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
      });
}

// Selects a Mainland China node, so that a selected card is visible on this tab; the default hk-01
// is not such a node.
TEST(LocationsScreenshots, PickerMainlandChina) { capture(u"picker-china"_s, {.selected = "cn-sh-02"}); }

TEST(LocationsScreenshots, PickerInternational) { capture(u"picker-international"_s, {.pickerTab = 1}); }

// Tabs 2 and 3 need operatorTabs to be on, so both scenes set it.
TEST(LocationsScreenshots, PickerOperatorTabs) {
  capture(u"picker-testing"_s, {.operatorTabs = true, .pickerTab = 2});
  capture(u"picker-maintenance"_s, {.operatorTabs = true, .pickerTab = 3});
}

// Indexed by picker tab, so the order must match the tabs; the names become part of the picture
// names.
const char* const kTabNames[] = {"china", "international", "testing", "maintenance"};

TEST(LocationsScreenshots, PickerThreeLines) {
  for (int tab = 0; tab < 4; ++tab) {
    capture(u"picker-three-lines-"_s + QString::fromLatin1(kTabNames[tab]),
            {.lines = threeLines(), .selected = "us-01", .connected = false, .operatorTabs = true, .pickerTab = tab});
  }
}

TEST(LocationsScreenshots, Picker200Lines) {
  // Built once, outside the loop, so the four tabs are captured from the same load.
  const NodesLoadResult lines = testing::loadOfLines(devstack::generatedLinesAnswer(200, 3)["lines"]);
  for (int tab = 0; tab < 4; ++tab) {
    capture(u"picker-200-lines-"_s + QString::fromLatin1(kTabNames[tab]),
            {.lines = lines, .selected = "line-1-0", .operatorTabs = true, .pickerTab = tab});
  }
}

TEST(LocationsScreenshots, PickerBasicList) {
  // The basic lines have plain ids, so the selected one is "hk" and not the default "hk-01".
  capture(u"picker-basic"_s, {.lines = testing::basicLines(), .selected = "hk", .connected = false});
}

TEST(LocationsScreenshots, PickerWarningDialog) {
  capture(u"picker-warning"_s, {.pickerTab = 1, .after = [](testing::ScreenHarness&, LocationsPage& page) {
                                  LinePickerList* list = page.picker().list(1);
                                  const QRect rect = list->revealCard(QStringLiteral("node-card-kr-02"));
                                  // Raises the list's clicked signal for the row instead of
                                  // sending a mouse event. The row is looked up by position, so
                                  // revealCard has to come first to bring it into the viewport.
                                  emit list->clicked(list->indexAt(rect.center()));
                                }});
}

TEST(LocationsScreenshots, PersonalMainland) { capture(u"locations-personal"_s, {.type = LocationPageType::personal}); }

TEST(LocationsScreenshots, TeamInternationalWithARegion) {
  capture(u"locations-team-selected"_s,
          {.type = LocationPageType::team,
           .after =
               [](testing::ScreenHarness& screen, LocationsPage& page) {
                 // The scope comes first: the tab starts on Mainland China, and the region clicked
                 // next belongs to International.
                 testing::click(
                     testing::findByKey(page.dedicatedTab(PurchaseProductKind::team), u"loc-scope-international"));
                 screen.settle();
                 // Choosing the region also opens the purchase flow on top of the page, which is
                 // why the step goes back afterwards.
                 testing::click(
                     testing::findByKey(page.dedicatedTab(PurchaseProductKind::team), u"dedicatedRegion.vultr-sg-1"));
                 screen.settle();
                 screen.navigator().pop();  // back from the purchase flow
               },
           .atEnd = true});  // the selection and "View plans" under the panel
}

// Captured twice from the same state, once from the top and once scrolled to the end, so that the
// part below the window's edge is seen too.
TEST(LocationsScreenshots, FallbackCatalogue) {
  capture(u"locations-fallback"_s, {.type = LocationPageType::personal, .catalog = DedicatedCatalog::fallbackEmpty()});
  capture(u"locations-fallback-end"_s,
          {.type = LocationPageType::personal, .catalog = DedicatedCatalog::fallbackEmpty(), .atEnd = true});
}

}  // namespace
}  // namespace brisvale
