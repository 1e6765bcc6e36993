// What the region panels show, as tables: the fallback mode, the coming-soon card, the
// catalogue's cards and continent lists, the chip list, and which item the owner's code selects
// in each tab, in both languages.

#include "pages/plans/dedicated_region_panel_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "qt_printers.h"
#include "region_panel_test_support.h"

namespace brisvale {
namespace {

using testing::fullCatalog;
using testing::readyCatalog;
using testing::regionJson;
using namespace Qt::Literals::StringLiterals;

const AppLocalizationsZh zh;
const AppLocalizationsEn en;

// Keeps the order of the tiles, so comparing the result checks the sorting as well as the texts.
QStringList labelsOf(const QList<RegionTileModel>& tiles) {
  QStringList labels;
  for (const RegionTileModel& tile : tiles) labels.append(tile.item.label);
  return labels;
}
// Collects every selected tile instead of stopping at the first, so a second, unwanted selection
// shows up in the comparison.
QStringList selectedCodes(const QList<RegionTileModel>& tiles) {
  QStringList codes;
  for (const RegionTileModel& tile : tiles) {
    if (tile.selected) codes.append(tile.item.regionCode);
  }
  return codes;
}
// Recommended chips come before the ones under review in the result. The loop takes pointers to
// the two lists, which avoids copying them.
QStringList selectedChips(const LocationRegionModel& model) {
  QStringList codes;
  for (const auto* list : {&model.recommended, &model.review}) {
    for (const RegionChipModel& chip : *list) {
      if (chip.selected) codes.append(chip.code);
    }
  }
  return codes;
}

TEST(DedicatedRegionPanelModelTest, WithoutAUsableCatalogueTheBuiltInChoicesShow) {
  // Three states with one expected result. The last catalogue is ready, but one of its regions is
  // in hidden mode and the other is not visible to users, so it has to count as having nothing to
  // offer.
  const struct {
    const char* name;
    DedicatedCatalog catalog;
  } catalogues[] = {
      {"loading or empty", DedicatedCatalog::fallbackEmpty()},
      {"unavailable", DedicatedCatalog::fallbackUnavailable()},
      {"ready without visible regions", readyCatalog({regionJson("JP", "jp-tokyo-1", "hidden", 1),
                                                      regionJson("SG", "sg-1", "auto_purchase", 2, "", "", false)})},
  };
  for (const auto& c : catalogues) {
    SCOPED_TRACE(c.name);
    // The empty last argument means that no region has been chosen yet.
    const ScopedRegionPanelModel chinese =
        buildScopedRegionPanelModel(c.catalog, zh, PurchaseProductKind::personal, {});
    EXPECT_EQ(chinese.domesticTab, u"中国大陆"_s);
    EXPECT_EQ(chinese.internationalTab, u"国际线路"_s);
    EXPECT_FALSE(chinese.domestic.comingSoon);
    EXPECT_EQ(chinese.domestic.hint, u"提交意向后由客服确认开通，不会自动扣款。"_s);
    // The built-in cities come in this fixed order, and each of them is marked for review below.
    EXPECT_EQ(labelsOf(chinese.domestic.rows), (QStringList{u"广州"_s, u"上海"_s, u"成都"_s, u"北京"_s}));
    EXPECT_EQ(chinese.domestic.reviewLabel, u"开通前确认"_s);
    for (const RegionTileModel& row : chinese.domestic.rows) {
      EXPECT_TRUE(row.reviewMarked);
      EXPECT_EQ(row.flag, u"🇨🇳"_s);
    }
    // An absent international catalogue is the sign of the fallback mode, in which the chips stand
    // in for the cards.
    EXPECT_FALSE(chinese.catalogInternational);
    EXPECT_EQ(chinese.chips.title, u"推荐地区"_s);
    EXPECT_EQ(chinese.chips.recommended.size(), 7);
    EXPECT_EQ(chinese.chips.recommended[0].label, u"新加坡"_s);
    EXPECT_EQ(chinese.chips.review.size(), 11);
    // Compares the whole chip: the code stays plain "JP", while the label carries the review
    // suffix in the panel's language.
    EXPECT_EQ(chinese.chips.review[6], (RegionChipModel{u"JP"_s, u"日本 · 需确认"_s, false, true}));

    // The English pass uses the team kind, so it also shows that the built-in choices are there
    // for a product other than the personal line.
    const ScopedRegionPanelModel english = buildScopedRegionPanelModel(c.catalog, en, PurchaseProductKind::team, {});
    EXPECT_EQ(labelsOf(english.domestic.rows),
              (QStringList{u"Guangzhou"_s, u"Shanghai"_s, u"Chengdu"_s, u"Beijing"_s}));
    EXPECT_EQ(english.domestic.reviewLabel, u"Setup review"_s);
    EXPECT_EQ(english.chips.moreLabel, u"More locations (review required)"_s);
    EXPECT_EQ(english.chips.review[6].label, u"Japan · Review"_s);
  }
}

TEST(DedicatedRegionPanelModelTest, MainlandOfferSwitchedOffShowsTheComingSoonCardOfTheKind) {
  // Shanghai is in the catalogue and is also the code passed as chosen below, yet the switch at
  // the end turns the whole Mainland offer off.
  const DedicatedCatalog off = readyCatalog({regionJson("SG", "sg-1", "auto_purchase", 1)},
                                            {regionJson("CN", "CN-SH", "manual_confirm", 1)}, false);
  // Shared lines take the team wording and not the personal one, as the second and third rows
  // show.
  const struct {
    PurchaseProductKind kind;
    const AppLocalizations* l10n;
    QString title;
    QString message;
  } cases[] = {
      {PurchaseProductKind::personal, &zh, u"中国大陆专属线路即将开放"_s, u"开放后可选择固定静态 IP 的专属线路。"_s},
      {PurchaseProductKind::team, &zh, u"中国大陆团队专属线路即将开放"_s, u"开放后可选择团队专属固定线路。"_s},
      {PurchaseProductKind::shared, &zh, u"中国大陆团队专属线路即将开放"_s, u"开放后可选择团队专属固定线路。"_s},
      {PurchaseProductKind::personal, &en, u"Mainland China personal lines are coming soon."_s,
       u"Fixed static-IP personal lines will be available here when launched."_s},
      {PurchaseProductKind::team, &en, u"Mainland China team lines are coming soon."_s,
       u"Dedicated team lines for Mainland China will be available here when launched."_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const DomesticScopeModel domestic = buildScopedRegionPanelModel(off, *c.l10n, c.kind, u"CN-SH"_s).domestic;
    // The flag and the empty row list go together: the card replaces the cities, so a code chosen
    // earlier has no row left to be selected in.
    EXPECT_TRUE(domestic.comingSoon);
    EXPECT_EQ(domestic.title, c.title);
    EXPECT_EQ(domestic.message, c.message);
    EXPECT_TRUE(domestic.rows.isEmpty());  // nothing to pick
  }
}

TEST(DedicatedRegionPanelModelTest, CatalogueCardsSectionsAndReviewLines) {
  const ScopedRegionPanelModel model =
      buildScopedRegionPanelModel(fullCatalog(), zh, PurchaseProductKind::personal, {});
  // The optional is dereferenced on the next line, which is undefined when it is empty, so the
  // test has to stop here in that case.
  ASSERT_TRUE(model.catalogInternational);
  const CatalogInternationalModel& international = *model.catalogInternational;
  EXPECT_EQ(international.featuredEmoji, u"🔥"_s);
  EXPECT_EQ(international.featuredTitle, u"热门推荐"_s);
  EXPECT_EQ(international.featuredHint, u"推荐地区可直接下单"_s);
  // Twelve is the limit for featured cards; the regions that do not fit go to the continent
  // sections below.
  ASSERT_EQ(international.featured.size(), 12);
  // The featured countries first (one Tokyo, the automatic one), then by score.
  EXPECT_EQ(labelsOf(international.featured).mid(0, 4),
            (QStringList{u"香港"_s, u"新加坡"_s, u"日本 · 东京"_s, u"美国 · 洛杉矶"_s}));
  // Tokyo is listed under more than one code. Its card carries the code of the automatic region,
  // and so it has no review mark.
  EXPECT_EQ(international.featured[2].item.regionCode, u"vultr-jp-tokyo-2"_s);
  EXPECT_FALSE(international.featured[2].reviewMarked);
  EXPECT_EQ(international.featured[2].flag, u"🇯🇵"_s);
  EXPECT_TRUE(international.featured[6].reviewMarked);  // Sydney opens after review
  // Continents without a remaining region get no section. Asia keeps just Mumbai here, as its
  // other places are already among the cards.
  ASSERT_EQ(international.sections.size(), 3);
  const RegionSectionModel& asia = international.sections[0];
  EXPECT_EQ(asia.emoji, u"🌏"_s);
  EXPECT_EQ(asia.title, u"亚洲"_s);
  EXPECT_EQ(labelsOf(asia.rows), QStringList{u"印度 · 孟买"_s});
  EXPECT_EQ(international.sections[1].title, u"欧洲"_s);
  EXPECT_EQ(international.sections[2].emoji, u"🌍"_s);
  EXPECT_EQ(international.sections[2].title, u"非洲"_s);
  // Present because some of the listed regions need review; the next test shows it absent when all
  // of them are automatic.
  EXPECT_EQ(international.reviewHint, u"部分地区开通前需确认"_s);
  EXPECT_EQ(international.reviewLabel, u"需确认"_s);

  // The catalogue's own Mainland China cities, by sort order, each marked for review.
  EXPECT_EQ(labelsOf(model.domestic.rows), (QStringList{u"上海"_s, u"广州"_s, u"成都"_s}));

  // Copied by value, because the model it is read from is a temporary that ends with this
  // statement; a reference would be left dangling.
  const CatalogInternationalModel english =
      *buildScopedRegionPanelModel(fullCatalog(), en, PurchaseProductKind::personal, {}).catalogInternational;
  EXPECT_EQ(english.featuredTitle, u"Featured"_s);
  EXPECT_EQ(english.sections[2].title, u"Africa"_s);
  EXPECT_EQ(english.reviewHint, u"Some locations need review before activation"_s);
  EXPECT_EQ(english.reviewLabel, u"Review"_s);
}

TEST(DedicatedRegionPanelModelTest, FewAutomaticRegionsShowOnlyFeaturedCardsAndNoReviewLine) {
  // Two regions, far below the limit for cards, so both are featured and nothing remains for a
  // continent section.
  const DedicatedCatalog few = readyCatalog({regionJson("SG", "vultr-sg-1", "auto_purchase", 1, "新加坡", "Singapore"),
                                             regionJson("DE", "de-frankfurt", "auto_purchase", 2)});
  const CatalogInternationalModel international =
      *buildScopedRegionPanelModel(few, en, PurchaseProductKind::team, {}).catalogInternational;
  // Singapore is city and country in one and is named once. The German region has no label, so its
  // city comes from the code "de-frankfurt".
  EXPECT_EQ(labelsOf(international.featured), (QStringList{u"Singapore"_s, u"Frankfurt, Germany"_s}));
  EXPECT_TRUE(international.sections.isEmpty());
  EXPECT_EQ(international.reviewHint, std::nullopt);
}

TEST(DedicatedRegionPanelModelTest, TheOwnersCodeSelectsInItsOwnTabOnly) {
  // Each row gives the chosen code and the codes expected as selected in the three places; an
  // empty list demands that nothing is selected there. A bare "SG" selects both the catalogue's
  // card and the chip, since the chips are built even when a catalogue is shown.
  const struct {
    const char* name;
    DedicatedCatalog catalog;
    std::optional<QString> code;
    QStringList domestic;
    QStringList international;  // cards and rows
    QStringList chips;
  } cases[] = {
      {"Shanghai, built in", DedicatedCatalog::fallbackEmpty(), u"CN-SH"_s, {u"CN-SH"_s}, {}, {}},
      {"a chip code", DedicatedCatalog::fallbackEmpty(), u"JP"_s, {}, {}, {u"JP"_s}},
      {"chips compare exactly", DedicatedCatalog::fallbackEmpty(), u"jp"_s, {}, {}, {}},
      {"Shanghai, from the catalogue", fullCatalog(), u"CN-SH"_s, {u"CN-SH"_s}, {}, {}},
      {"a city row compares exactly", fullCatalog(), u"cn-sh"_s, {}, {}, {}},
      // Chosen under one code, listed under another: the same place stays selected.
      {"the same place", fullCatalog(), u"jp-tokyo-1"_s, {}, {u"vultr-jp-tokyo-2"_s}, {}},
      {"a bare country code", fullCatalog(), u"SG"_s, {}, {u"vultr-sg-1"_s}, {u"SG"_s}},
      {"a row in a section", fullCatalog(), u"za-johannesburg-1"_s, {}, {u"za-johannesburg-1"_s}, {}},
      {"nothing chosen", fullCatalog(), std::nullopt, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedRegionPanelModel model =
        buildScopedRegionPanelModel(c.catalog, zh, PurchaseProductKind::personal, c.code);
    EXPECT_EQ(selectedCodes(model.domestic.rows), c.domestic);
    // Cards and section rows are joined into one list, cards first. It stays empty in fallback
    // mode, where there is no international catalogue to look into.
    QStringList international;
    if (model.catalogInternational) {
      international = selectedCodes(model.catalogInternational->featured);
      for (const RegionSectionModel& section : model.catalogInternational->sections) {
        international += selectedCodes(section.rows);
      }
    }
    // Checked for Mainland codes too, so a choice in one tab that also marked something in the
    // other would fail here.
    EXPECT_EQ(international, c.international);
    EXPECT_EQ(selectedChips(model.chips), c.chips);
  }
}

}  // namespace
}  // namespace brisvale
