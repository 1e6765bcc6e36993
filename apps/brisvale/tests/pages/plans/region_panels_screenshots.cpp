// Screenshots of the region panels for a person to look at (label "screenshots"): the Mainland
// China and International tabs from a catalogue, the built-in choices while no catalogue is
// usable (cities, and the country chips opened), and the coming-soon card; in both languages,
// at 1100, 420 and 360 px wide (the panel then has 380 and 320 px: either side of the featured
// grid's 340 px), DPR 1 and 2.

#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "pages/plans/dedicated_scoped_region_panel.h"
#include "providers/dedicated_catalog_provider.h"
#include "region_panel_test_support.h"
#include "screen_capture.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"
#include "widget_finder.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;
using Group = DedicatedRegionGroup;
using namespace Qt::Literals::StringLiterals;

struct Scene {
  std::optional<DedicatedCatalog> catalog;
  Group scope = Group::domestic;
  std::optional<QString> selected;
  PurchaseProductKind kind = PurchaseProductKind::personal;
};

// A page around the panel, as the locations page and the wizard have it. The catalogue comes
// from a scripted source; the cache is the harness's in-memory preference store.
class RegionShotPage final : public QWidget {
 public:
  RegionShotPage(platform::ProviderContainer& container, const ShotLanguage& l, const Scene& scene)
      : cache_(*container.read(preferenceStoreSourceProvider)), api_(std::make_shared<testing::ScriptedCatalogApi>()) {
    api_->answer = scene.catalog;
    container.overrideWithValue(localCacheStoreProvider, &cache_);
    container.overrideWithValue(dedicatedCatalogApiServiceProvider, std::shared_ptr<DedicatedCatalogApi>(api_));
    body_ = new ScrollBody(nullptr, 12);
    auto* panel = new DedicatedScopedRegionPanel(
        container, {.kind = scene.kind, .selectedRegionCode = scene.selected, .initialScope = scene.scope}, body_);
    body_->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GradientScaffold(new AppBar(l.pick(u"选择地区"_s, u"Choose a region"_s)), body_));
  }
  ScrollBody& body() const { return *body_; }

 private:
  LocalCacheStore cache_;
  std::shared_ptr<testing::ScriptedCatalogApi> api_;
  ScrollBody* body_;
};

void expectPlainText(testing::ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// Scrolls every scroll body to its end (run at each size, after the layout).
void scrollToEnd(testing::ScreenHarness& screen) {
  for (auto* body : screen.window().findChildren<ScrollBody*>()) {
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
  }
}

void capture(const QString& name, const Scene& scene, std::function<void(testing::ScreenHarness&)> after = {},
             bool atTheEnd = false) {
  testing::CaptureOptions options;
  options.sizes = {QSize(1100, 760), QSize(420, 760), QSize(360, 760)};
  testing::captureScreens(
      u"pages/plans"_s, name, options,
      [scene, after](const ShotLanguage& l) {
        return testing::ScreenshotScene{
            [l, scene](platform::ProviderContainer& c) { return new RegionShotPage(c, l, scene); },
            [after](testing::ScreenHarness& screen) {
              screen.scheduler().advanceBy(std::chrono::milliseconds(1));  // the catalogue's cache write
              if (after) after(screen);
            }};
      },
      [atTheEnd](testing::ScreenHarness& screen, const ShotLanguage& l) {
        if (atTheEnd) scrollToEnd(screen);
        expectPlainText(screen, l);
      });
}

TEST(RegionPanelsScreenshots, MainlandChinaFromTheCatalogue) {
  capture(u"region-panel-mainland"_s, {.catalog = testing::fullCatalog(), .selected = u"CN-GZ"_s});
}

TEST(RegionPanelsScreenshots, InternationalFromTheCatalogue) {
  capture(u"region-panel-international"_s,
          {.catalog = testing::fullCatalog(), .scope = Group::international, .selected = u"vultr-sg-1"_s});
}

TEST(RegionPanelsScreenshots, InternationalContinentSections) {
  capture(u"region-panel-international-sections"_s,
          {.catalog = testing::fullCatalog(), .scope = Group::international, .selected = u"za-johannesburg-1"_s}, {},
          true);
}

TEST(RegionPanelsScreenshots, FallbackMainlandCities) {
  // Nothing on offer: the same built-in cities as while the catalogue loads.
  capture(u"region-panel-fallback-mainland"_s, {.catalog = DedicatedCatalog::fallbackEmpty(), .selected = u"CN-SH"_s});
}

TEST(RegionPanelsScreenshots, FallbackCountryChipsOpened) {
  capture(u"region-panel-fallback-international"_s,
          {.catalog = DedicatedCatalog::fallbackUnavailable(), .scope = Group::international, .selected = u"JP"_s},
          [](testing::ScreenHarness& screen) {
            testing::click(testing::findByKey(screen.window(), u"locationRegion.more"));
          });
}

TEST(RegionPanelsScreenshots, MainlandComingSoon) {
  capture(u"region-panel-coming-soon"_s,
          {.catalog = testing::readyCatalog({testing::regionJson("SG", "vultr-sg-1", "auto_purchase", 1)}, {}, false),
           .kind = PurchaseProductKind::team});
}

}  // namespace
}  // namespace brisvale
