/*
 * Turns the catalogue, the language, the product kind and the selected code into plain data that a
 * region panel can draw. buildScopedRegionPanelModel is the widest entry: it fills the Mainland
 * China scope, the international scope when the grouped catalogue has entries, and the country
 * chips in either case. Cards and rows go through tileOf and chips through chipsOf, and both
 * settle the selected and review flags while building. Nothing is kept between calls, so a new
 * language or selection needs a newly built model.
 */
#include "pages/plans/dedicated_region_panel_model.h"

#include "l10n/country_names.h"
#include "models/dedicated_region_keys.h"
#include "pages/plans/dedicated_region_labels.h"
#include "pages/plans/dedicated_region_picker.h"

namespace brisvale {

namespace {

// A card or row: a catalogue list passes the catalogue and matches by canonical key; without
// one (the Mainland China list) only the exact code selects.
RegionTileModel tileOf(const DedicatedRegionPickerItem& item, const QString& reviewLabel,
                       const DedicatedCatalog* catalog, const std::optional<QString>& selectedCode) {
  RegionTileModel tile;
  tile.item = item;
  // The flag comes from the country code resolved for the item, not from its region code, which
  // may be longer than the two characters a flag needs.
  tile.flag = countryCodeFlagEmoji(resolvePickerItemCountryCode(item));
  tile.selected = catalog != nullptr ? catalogRegionSelectionMatches(catalog, selectedCode, item)
                                     : selectedCode.has_value() && *selectedCode == item.regionCode;
  // An item that requires review is marked in either list. A domestic intent item is marked as
  // soon as the caller has a review label, so the label must be set before the tiles are made.
  tile.reviewMarked = item.requiresReview || (item.isDomesticIntent && !reviewLabel.isEmpty());
  return tile;
}

DomesticScopeModel domesticScope(const DedicatedCatalog& catalog, const AppLocalizations& l10n,
                                 PurchaseProductKind kind, const std::optional<QString>& selectedCode) {
  DomesticScopeModel model;
  // This state returns early with a title and a message; hint, review label and rows keep their
  // defaults, so a selected domestic code has no row to mark.
  if (resolveDomesticDisplayMode(catalog) == DomesticRegionDisplayMode::comingSoon) {
    model.comingSoon = true;
    // Kinds other than personal get the team wording, and so would a kind added later.
    if (kind == PurchaseProductKind::personal) {
      model.title = zhOrEn(l10n, QStringLiteral("中国大陆专属线路即将开放"),
                           QStringLiteral("Mainland China personal lines are coming soon."));
      model.message = zhOrEn(l10n, QStringLiteral("开放后可选择固定静态 IP 的专属线路。"),
                             QStringLiteral("Fixed static-IP personal lines will be available here when launched."));
    } else {
      model.title = zhOrEn(l10n, QStringLiteral("中国大陆团队专属线路即将开放"),
                           QStringLiteral("Mainland China team lines are coming soon."));
      model.message =
          zhOrEn(l10n, QStringLiteral("开放后可选择团队专属固定线路。"),
                 QStringLiteral("Dedicated team lines for Mainland China will be available here when launched."));
    }
    return model;
  }
  model.hint = zhOrEn(l10n, QStringLiteral("提交意向后由客服确认开通，不会自动扣款。"),
                      QStringLiteral("Submit your request for review. Activation is confirmed before any charge."));
  // Set before the loop because tileOf reads it: with this text present, the domestic intent rows
  // are marked for review.
  model.reviewLabel = zhOrEn(l10n, QStringLiteral("开通前确认"), QStringLiteral("Setup review"));
  for (const DedicatedRegionPickerItem& item : resolveDomesticIntentRegions(catalog, l10n)) {
    // The null catalogue switches tileOf to exact comparison: a selected "CN-SH" marks the row
    // with that very code and no other spelling of it.
    model.rows.append(tileOf(item, model.reviewLabel, nullptr, selectedCode));
  }
  return model;
}

CatalogInternationalModel catalogInternational(const DedicatedCatalog& catalog,
                                               const DedicatedInternationalGroupedCatalog& grouped,
                                               const AppLocalizations& l10n,
                                               const std::optional<QString>& selectedCode) {
  CatalogInternationalModel model;
  model.featuredEmoji = QStringLiteral("🔥");
  model.featuredTitle = zhOrEn(l10n, QStringLiteral("热门推荐"), QStringLiteral("Featured"));
  model.featuredHint =
      zhOrEn(l10n, QStringLiteral("推荐地区可直接下单"), QStringLiteral("Ready to order in recommended locations"));
  model.reviewLabel = zhOrEn(l10n, QStringLiteral("需确认"), QStringLiteral("Review"));
  // Collects over featured cards and section rows alike, so one item that requires review anywhere
  // is enough for the hint below. It reads the item's own flag, not the tile's wider reviewMarked.
  bool anyReview = false;
  for (const DedicatedRegionPickerItem& item : grouped.featured) {
    // Passing the catalogue lets a selected code mark an item by canonical key even when the two
    // codes are spelled differently.
    model.featured.append(tileOf(item, model.reviewLabel, &catalog, selectedCode));
    anyReview = anyReview || item.requiresReview;
  }
  for (const DedicatedMarketRegionSection& section : grouped.sections) {
    // Sections and their rows keep the order of the grouped catalogue; nothing is sorted here.
    RegionSectionModel shown;
    shown.group = section.group;
    shown.emoji = continentEmoji(section.group);
    shown.title = continentTitle(section.group, l10n);
    for (const DedicatedRegionPickerItem& item : section.items) {
      shown.rows.append(tileOf(item, model.reviewLabel, &catalog, selectedCode));
      anyReview = anyReview || item.requiresReview;
    }
    // The section is complete at this point and not read again, so its row list is moved instead
    // of copied.
    model.sections.append(std::move(shown));
  }
  // Without such an item the hint stays empty, so the text does not announce a review that no
  // listed location needs.
  if (anyReview) {
    model.reviewHint = zhOrEn(l10n, QStringLiteral("部分地区开通前需确认"),
                              QStringLiteral("Some locations need review before activation"));
  }
  return model;
}

QList<RegionChipModel> chipsOf(const AppLocalizations& l10n, const QStringList& codes, bool review,
                               const std::optional<QString>& selectedCode) {
  // Gives one chip per code in the order passed, without removing duplicates; an empty list gives
  // no chips.
  QList<RegionChipModel> chips;
  for (const QString& code : codes) {
    RegionChipModel chip;
    chip.code = code;
    chip.label = countryDisplayName(l10n, code);
    // The review mark is part of the chip's text: JP reads "Japan" as a recommended chip and
    // "Japan · Review" as a review chip.
    if (review) chip.label += QStringLiteral(" · ") + zhOrEn(l10n, QStringLiteral("需确认"), QStringLiteral("Review"));
    // Compares whole codes, with no canonical key: a selected "JP" marks the chip JP, while a
    // longer code for a place in Japan marks none.
    chip.selected = selectedCode.has_value() && *selectedCode == code;
    chip.review = review;
    chips.append(std::move(chip));
  }
  return chips;
}

}  // namespace

QString continentEmoji(DedicatedMarketRegionGroup group) {
  // There is no default case, so a compiler that checks enum coverage can report a group added
  // later. The return after the switch serves a value outside the listed ones.
  switch (group) {
    case DedicatedMarketRegionGroup::asia:
      return QStringLiteral("🌏");
    case DedicatedMarketRegionGroup::europe:
    case DedicatedMarketRegionGroup::africa:
      return QStringLiteral("🌍");
    case DedicatedMarketRegionGroup::northAmerica:
    case DedicatedMarketRegionGroup::southAmerica:
      return QStringLiteral("🌎");
    case DedicatedMarketRegionGroup::oceania:
      return QStringLiteral("🌊");
  }
  return QStringLiteral("🌏");
}

QString continentTitle(DedicatedMarketRegionGroup group, const AppLocalizations& l10n) {
  switch (group) {
    case DedicatedMarketRegionGroup::asia:
      return zhOrEn(l10n, QStringLiteral("亚洲"), QStringLiteral("Asia"));
    case DedicatedMarketRegionGroup::europe:
      return zhOrEn(l10n, QStringLiteral("欧洲"), QStringLiteral("Europe"));
    case DedicatedMarketRegionGroup::northAmerica:
      return zhOrEn(l10n, QStringLiteral("北美"), QStringLiteral("North America"));
    case DedicatedMarketRegionGroup::southAmerica:
      return zhOrEn(l10n, QStringLiteral("南美"), QStringLiteral("South America"));
    case DedicatedMarketRegionGroup::oceania:
      return zhOrEn(l10n, QStringLiteral("大洋洲"), QStringLiteral("Oceania"));
    case DedicatedMarketRegionGroup::africa:
      return zhOrEn(l10n, QStringLiteral("非洲"), QStringLiteral("Africa"));
  }
  // A group outside the listed ones gets an empty title, while continentEmoji still gives it a
  // globe.
  return {};
}

LocationRegionModel buildLocationRegionModel(const AppLocalizations& l10n, const QStringList& recommendedCodes,
                                             const QStringList& reviewCodes,
                                             const std::optional<QString>& selectedCode) {
  LocationRegionModel model;
  model.title = zhOrEn(l10n, QStringLiteral("推荐地区"), QStringLiteral("Recommended"));
  model.hint =
      zhOrEn(l10n, QStringLiteral("推荐地区可直接下单"), QStringLiteral("Ready to order in recommended locations"));
  model.moreLabel =
      zhOrEn(l10n, QStringLiteral("更多地区（需确认）"), QStringLiteral("More locations (review required)"));
  // Set whether or not reviewCodes has entries, unlike the hint of the catalogue list, which
  // depends on its items.
  model.reviewHint = zhOrEn(l10n, QStringLiteral("部分地区开通前需确认"),
                            QStringLiteral("Some locations need review before activation"));
  // The two calls differ in the review flag, which adds the suffix to the label. A code present in
  // both lists would be marked as selected in both.
  model.recommended = chipsOf(l10n, recommendedCodes, false, selectedCode);
  model.review = chipsOf(l10n, reviewCodes, true, selectedCode);
  return model;
}

ScopedRegionPanelModel buildScopedRegionPanelModel(const DedicatedCatalog& catalog, const AppLocalizations& l10n,
                                                   PurchaseProductKind kind,
                                                   const std::optional<QString>& selectedRegionCode) {
  ScopedRegionPanelModel model;
  model.domesticTab = zhOrEn(l10n, QStringLiteral("中国大陆"), QStringLiteral("Mainland China"));
  model.internationalTab = zhOrEn(l10n, QStringLiteral("国际线路"), QStringLiteral("International"));
  // Takes the selection unfiltered: its rows match by exact code, so an international code marks
  // none of them.
  model.domestic = domesticScope(catalog, l10n, kind, selectedRegionCode);

  std::optional<QString> international;
  // A domestic selection is withheld from the international side. With "CN-SH" selected, the tiles
  // and chips there get no code and none is marked; with "JP" selected, the code goes on
  // unchanged.
  if (selectedRegionCode && !isDomesticDedicatedRegionCode(*selectedRegionCode)) international = selectedRegionCode;
  const DedicatedInternationalGroupedCatalog grouped = resolveInternationalDedicatedGroupedCatalog(catalog, l10n, kind);
  // An empty grouping leaves this part of the model at its default, which tells the reader of the
  // model that there is no catalogue list to show.
  if (!grouped.isEmpty()) model.catalogInternational = catalogInternational(catalog, grouped, l10n, international);
  // Built even when the catalogue list is there, from the fixed code lists and with the same
  // filtered selection, so both agree on what is chosen.
  model.chips = buildLocationRegionModel(l10n, kRecommendedRegionCodes, kReviewRegionCodes, international);
  return model;
}

}  // namespace brisvale
