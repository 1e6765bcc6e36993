// The dedicated catalogue's lenient reading and its fixed JSON form.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "models/dedicated_catalog.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

// Text goes through the real parser first, so a case covers parsing and field reading together.
DedicatedCatalog catalogOf(const std::string& json) { return DedicatedCatalog::fromJson(parseJson(json)); }

DedicatedCatalogRegion regionOf(const std::string& json) { return DedicatedCatalogRegion::fromJson(parseJson(json)); }

struct ReadCase {
  const char* name;
  const char* json;
  // Each case looks at different fields, so it carries its own check instead of one expected
  // record.
  std::function<void(const DedicatedCatalog&)> check;
};

// Nothing in this table throws: unusable input falls back to defaults. null, {} and a bare list
// read as the empty fallback. For the version, 12.9 is cut to 12 and the text "12" is parsed,
// while "v2", true and 1e300 give 0. The status is trimmed and matched without regard to case, and
// an unlisted word such as closed becomes empty.
TEST(DedicatedCatalogTest, LenientReadingTable) {
  const ReadCase cases[] = {
      {"null", "null", [](const auto& c) { EXPECT_EQ(c, DedicatedCatalog::fallbackEmpty()); }},
      {"no keys", "{}", [](const auto& c) { EXPECT_EQ(c, DedicatedCatalog::fallbackEmpty()); }},
      {"a list", "[1]", [](const auto& c) { EXPECT_EQ(c, DedicatedCatalog::fallbackEmpty()); }},
      {"only an empty notice", R"({"notice": ""})",
       [](const auto& c) {
         EXPECT_EQ(c.status, DedicatedCatalogAvailability::empty);
         // A notice that is present but empty stays empty. A missing one takes the fallback's
         // text, catalog_readonly.
         EXPECT_EQ(c.notice, "");
         EXPECT_EQ(c.brand, "tarnwick");
       }},
      {"version 12", R"({"catalog_version": 12})", [](const auto& c) { EXPECT_EQ(c.catalogVersion, 12); }},
      {"version 12.9", R"({"catalog_version": 12.9})", [](const auto& c) { EXPECT_EQ(c.catalogVersion, 12); }},
      {"version text", R"({"catalog_version": "12"})", [](const auto& c) { EXPECT_EQ(c.catalogVersion, 12); }},
      {"version not a number", R"({"catalog_version": "v2"})", [](const auto& c) { EXPECT_EQ(c.catalogVersion, 0); }},
      {"version true", R"({"catalog_version": true})", [](const auto& c) { EXPECT_EQ(c.catalogVersion, 0); }},
      {"version 1e300", R"({"catalog_version": 1e300})", [](const auto& c) { EXPECT_EQ(c.catalogVersion, 0); }},
      {"status READY with blanks", R"({"status": " READY "})",
       [](const auto& c) { EXPECT_EQ(c.status, DedicatedCatalogAvailability::ready); }},
      {"status closed", R"({"status": "closed"})",
       [](const auto& c) { EXPECT_EQ(c.status, DedicatedCatalogAvailability::empty); }},
      {"status unavailable", R"({"status": "Unavailable"})",
       [](const auto& c) { EXPECT_EQ(c.status, DedicatedCatalogAvailability::unavailable); }},
      {"switches only for true", R"({"international_enabled": "true", "domestic_enabled": 1, "stale": true})",
       [](const auto& c) {
         // The text "true" and the number 1 both leave a switch off; the JSON value true is
         // needed.
         EXPECT_FALSE(c.internationalEnabled);
         EXPECT_FALSE(c.domesticEnabled);
         EXPECT_TRUE(c.stale);
       }},
      {"texts keep blanks, numbers become text", R"({"brand": " b ", "published_at": 20260626})",
       [](const auto& c) {
         EXPECT_EQ(c.brand, " b ");
         EXPECT_EQ(c.publishedAt, "20260626");
       }},
      {"non-objects skipped", R"({"personal_regions": [3, {"region_code": "jp"}, "x"]})",
       [](const auto& c) {
         // The assertion ends the check when the count is wrong, so index 0 below exists. 3 and
         // "x" are dropped and the one object stays.
         ASSERT_EQ(c.personalRegions.size(), 1);
         EXPECT_EQ(c.personalRegions[0].regionCode, "jp");
       }},
      {"region list as an object", R"({"personal_regions": {"region_code": "jp"}})",
       [](const auto& c) { EXPECT_TRUE(c.personalRegions.isEmpty()); }},
      {"plans not an object", R"({"plans": [1]})", [](const auto& c) { EXPECT_EQ(c.plans, DedicatedCatalogPlans{}); }},
      {"plans", R"({"plans": {"personal": [{"product_code": "dedi_personal_overseas_1m"}, 2], "team": "x"}})",
       [](const auto& c) {
         // One plan is left once the 2 is dropped. Its missing second text is empty, and "x" in
         // place of a list gives no plans.
         ASSERT_EQ(c.plans.personal.size(), 1);
         EXPECT_EQ(c.plans.personal[0], (DedicatedCatalogPlan{"dedi_personal_overseas_1m", ""}));
         EXPECT_TRUE(c.plans.team.isEmpty());
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(catalogOf(c.json));
  }
}

TEST(DedicatedCatalogTest, RegionFieldsAndOpeningModes) {
  const auto region = regionOf(R"({"country_code": " jp", "region_code": "jp-tokyo-1", "visible_to_users": "true",
                                   "opening_mode": "Manual_Confirm", "sort_order": "7", "scope": "overseas"})");
  EXPECT_EQ(region.countryCode, " jp");  // not trimmed
  // Visibility needs the JSON value true, not the text, whereas sort_order accepts "7" as 7.
  EXPECT_FALSE(region.visibleToUsers);
  EXPECT_EQ(region.openingMode, DedicatedCatalogOpeningMode::manualConfirm);
  EXPECT_EQ(region.sortOrder, 7);
  EXPECT_EQ(region.scope, "overseas");

  // Matching trims blanks and ignores case. A missing, unlisted or non-text mode is unknown, which
  // is kept apart from hidden in memory although it is written as hidden.
  const std::pair<const char*, DedicatedCatalogOpeningMode> modes[] = {
      {R"({})", DedicatedCatalogOpeningMode::unknown},
      {R"({"opening_mode": " auto_purchase "})", DedicatedCatalogOpeningMode::autoPurchase},
      {R"({"opening_mode": "COMING_SOON"})", DedicatedCatalogOpeningMode::comingSoon},
      {R"({"opening_mode": "hidden"})", DedicatedCatalogOpeningMode::hidden},
      {R"({"opening_mode": "later"})", DedicatedCatalogOpeningMode::unknown},
      {R"({"opening_mode": 3})", DedicatedCatalogOpeningMode::unknown},
  };
  for (const auto& [json, mode] : modes) EXPECT_EQ(regionOf(json).openingMode, mode) << json;
}

TEST(DedicatedCatalogTest, RiskTagsAndSummaries) {
  // The region's tags come first and the provider's follow. The empty tag is dropped, 3 becomes
  // "3", and the provider's own 3 is left out as a duplicate, which gives a, 3, b.
  const auto merged = regionOf(R"({"risk_tags": ["a", "", 3], "provider_summary": {"risk_tags": [3, "b"]}})");
  EXPECT_EQ(merged.riskTags, (QStringList{"a", "3", "b"}));
  ASSERT_TRUE(merged.providerSummary);  // it has tags of its own
  EXPECT_EQ(merged.providerSummary->riskTags, (QStringList{"3", "b"}));

  // A summary that says nothing is treated as absent: no name, not available, no tags. Being
  // available is enough to keep it, even with an empty name.
  EXPECT_FALSE(
      regionOf(R"({"provider_summary": {"primary_provider_display": "", "available": false}})").providerSummary);
  EXPECT_TRUE(regionOf(R"({"provider_summary": {"primary_provider_display": "", "available": true}})").providerSummary);
  EXPECT_FALSE(regionOf(R"({"provider_summary": null})").providerSummary);
  // null means no summary, but a list or text is a type error, and the catalogue reader lets it
  // through to its caller.
  EXPECT_THROW(regionOf(R"({"provider_summary": []})"), platform::JsonTypeError);
  EXPECT_THROW(regionOf(R"({"provider_summary": "x"})"), platform::JsonTypeError);
  // One unreadable region makes the whole catalogue unreadable.
  EXPECT_THROW(catalogOf(R"({"team_regions": [{}, {"provider_summary": [1]}]})"), platform::JsonTypeError);

  // Pricing is more forgiving than the provider summary: text in place of the object reads as
  // absent and does not throw.
  EXPECT_FALSE(regionOf(R"({"pricing_summary": "$5"})").pricingSummary);
  const auto priced = regionOf(R"({"pricing_summary": {"current_price_cents": 2999.5, "from_price_cents": "1999"}})");
  ASSERT_TRUE(priced.pricingSummary);
  // Cents are cut, not rounded: 2999.5 gives 2999. The other price, sent as text, is parsed.
  EXPECT_EQ(priced.pricingSummary->currentPriceCents, 2999);
  EXPECT_EQ(priced.pricingSummary->fromPriceCents, 1999);
  EXPECT_EQ(priced.pricingSummary->currency, "USD");
}

TEST(DedicatedCatalogTest, WrittenFormIsFixed) {
  DedicatedCatalogRegion region;
  region.countryCode = "JP";
  region.regionCode = "jp-tokyo-1";
  // Appears as hidden in the expected text, so the difference between unknown and hidden is lost
  // on writing.
  region.openingMode = DedicatedCatalogOpeningMode::unknown;
  // Default pricing is still written, with its zero from-price, but current_price_cents is missing
  // because it is 0. The provider summary is not set, and its key is missing altogether.
  region.pricingSummary = DedicatedCatalogPricingSummary{};
  region.riskTags = {"shared_ip"};
  DedicatedCatalog catalog = DedicatedCatalog::fallbackEmpty();
  catalog.personalRegions = {region};

  EXPECT_EQ(platform::dumpJson(catalog.toJson()),
            R"({"brand":"tarnwick","catalog_version":0,"published_at":"","international_enabled":false,)"
            R"("domestic_enabled":false,"status":"empty","stale":false,"personal_regions":[{"country_code":"JP",)"
            R"("country_name":"","city":"","region_code":"jp-tokyo-1","label_zh":"","label_en":"","scope":"",)"
            R"("opening_mode":"hidden","visible_to_users":false,"sort_order":0,"pricing_summary":)"
            R"({"from_price_cents":0,"currency":"USD","period_label":""},"risk_tags":["shared_ip"]}],)"
            R"("team_regions":[],"domestic_intent_regions":[],"plans":{"personal":[],"team":[]},)"
            R"("notice":"catalog_readonly"})");
}

TEST(DedicatedCatalogTest, RoundTripIsFieldForField) {
  DedicatedCatalogRegion full;
  full.countryCode = "au";
  full.countryName = "Australia";
  full.city = "Sydney";
  full.regionCode = "vultr-au-sydney-2";
  full.labelZh = "澳大利亚 · 悉尼";
  full.labelEn = "Sydney 2";
  full.scope = "overseas";
  full.openingMode = DedicatedCatalogOpeningMode::autoPurchase;
  full.visibleToUsers = true;
  full.sortOrder = -3;
  full.pricingSummary = DedicatedCatalogPricingSummary{1999, "EUR", "月", 2999};
  full.providerSummary = DedicatedCatalogProviderSummary{"Vultr", true, {"b"}};
  // The b must be listed here too: reading merges the provider's tags into the region's, so with a
  // alone the record would come back as a, b and differ.
  full.riskTags = {"a", "b"};

  DedicatedCatalog catalog;
  // This and the values below differ from what a missing key reads as, so a field lost on the way
  // cannot pass unnoticed.
  catalog.brand = "other";
  catalog.catalogVersion = 42;
  catalog.publishedAt = "2026-06-26T08:00:00Z";
  catalog.internationalEnabled = true;
  catalog.domesticEnabled = true;
  catalog.status = DedicatedCatalogAvailability::ready;
  catalog.stale = true;
  catalog.personalRegions = {full};
  catalog.teamRegions = {full, DedicatedCatalogRegion{}};
  catalog.domesticIntentRegions = {full};
  catalog.plans = DedicatedCatalogPlans{{{"dedi_personal_overseas_1m", "overseas"}}, {{"dedi_team_domestic_3m", ""}}};
  catalog.notice = "";

  // Goes through text and back, not just the JSON tree, so dumping and parsing are covered as
  // well.
  const DedicatedCatalog back = DedicatedCatalog::fromJson(parseJson(platform::dumpJson(catalog.toJson())));
  DedicatedCatalog expected = catalog;
  expected.teamRegions[1].openingMode = DedicatedCatalogOpeningMode::hidden;  // unknown is written "hidden"
  EXPECT_EQ(back, expected);

  // A current price of 0 is not written, and reads back as 0.
  DedicatedCatalogPricingSummary free{100, "USD", "", 0};
  EXPECT_FALSE(free.toJson().contains("current_price_cents"));
  EXPECT_EQ(DedicatedCatalogPricingSummary::fromJson(free.toJson()), free);
}

TEST(DedicatedCatalogTest, FallbacksDifferOnlyInStatus) {
  DedicatedCatalog unavailable = DedicatedCatalog::fallbackUnavailable();
  EXPECT_EQ(unavailable.status, DedicatedCatalogAvailability::unavailable);
  // With the status made equal the whole records must match, so a new field set differently in one
  // fallback fails here.
  unavailable.status = DedicatedCatalogAvailability::empty;
  EXPECT_EQ(unavailable, DedicatedCatalog::fallbackEmpty());
}

}  // namespace
}  // namespace brisvale
