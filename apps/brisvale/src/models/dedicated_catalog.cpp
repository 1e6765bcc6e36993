/*
 * Reads the dedicated-line catalogue from JSON into nested records and writes it back.
 * DedicatedCatalog::fromJson goes down through the regions, their summaries and the plans, and
 * small helpers here supply a default wherever a value can't be read. An exception from a provider
 * summary passes through every level uncaught, so the caller gets either a whole catalogue or
 * none. The writers mirror the readers, and keys they leave out read back as the defaults.
 */
#include "models/dedicated_catalog.h"

#include <QSet>

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
using platform::nameOf;

namespace {

// Any value but an object is read as an object without keys, so the record's fields take their
// defaults. The result may refer to the argument itself and must not outlive it.
const Json& asObject(const Json& value) {
  static const Json kEmpty = Json::object();
  return value.is_object() ? value : kEmpty;
}

// The fallback stands in for an absent or null value; an empty text in the JSON is kept as empty.
QString textAt(const Json& object, std::string_view key, const QString& fallback = {}) {
  return platform::readText(platform::field(object, key)).value_or(fallback);
}

qint64 intAt(const Json& object, std::string_view key) {
  return platform::readIntTruncatingFraction(platform::field(object, key)).value_or(0);
}

bool flagAt(const Json& object, std::string_view key) { return platform::readFlag(platform::field(object, key)); }

QStringList textListAt(const Json& object, std::string_view key) {
  return platform::readTextList(platform::field(object, key));
}

std::optional<QString> optionalTextAt(const Json& object, std::string_view key) {
  return platform::readText(platform::field(object, key));
}

// Elements keep their JSON order. If T::fromJson throws for one element, the whole list is lost,
// not just that element.
template <typename T>
QList<T> objectListAt(const Json& object, std::string_view key) {
  QList<T> out;
  for (const Json& element : platform::readObjectList(platform::field(object, key))) out.append(T::fromJson(element));
  return out;
}

// Starting from an array makes an empty list come out as [] and not as null.
template <typename T>
Json jsonList(const QList<T>& values) {
  Json list = Json::array();
  for (const T& value : values) list.push_back(value.toJson());
  return list;
}

// Absent text becomes an empty word, which matches none of the known words, so the parsers below
// need no separate case for it.
QString normalizedWord(const std::optional<QString>& text) {
  return text ? platform::trimWs(*text).toLower() : QString();
}

}  // namespace

// " Ready " gives ready. The catalogue writes its status with nameOf, so the enumerator names and
// the words tested here must stay in step for a cached status to read back unchanged.
DedicatedCatalogAvailability parseDedicatedCatalogAvailability(const std::optional<QString>& text) {
  const QString word = normalizedWord(text);
  if (word == u"ready") return DedicatedCatalogAvailability::ready;
  if (word == u"unavailable") return DedicatedCatalogAvailability::unavailable;
  return DedicatedCatalogAvailability::empty;
}

DedicatedCatalogOpeningMode parseDedicatedCatalogOpeningMode(const std::optional<QString>& text) {
  const QString word = normalizedWord(text);
  if (word == u"auto_purchase") return DedicatedCatalogOpeningMode::autoPurchase;
  if (word == u"manual_confirm") return DedicatedCatalogOpeningMode::manualConfirm;
  if (word == u"coming_soon") return DedicatedCatalogOpeningMode::comingSoon;
  if (word == u"hidden") return DedicatedCatalogOpeningMode::hidden;
  return DedicatedCatalogOpeningMode::unknown;
}

// The round trip is not exact: unknown is written as "hidden" and comes back as hidden, so a
// catalogue holding an unknown mode no longer equals its reread copy.
QString dedicatedCatalogOpeningModeText(DedicatedCatalogOpeningMode mode) {
  switch (mode) {
    case DedicatedCatalogOpeningMode::autoPurchase:
      return QStringLiteral("auto_purchase");
    case DedicatedCatalogOpeningMode::manualConfirm:
      return QStringLiteral("manual_confirm");
    case DedicatedCatalogOpeningMode::comingSoon:
      return QStringLiteral("coming_soon");
    case DedicatedCatalogOpeningMode::hidden:
    case DedicatedCatalogOpeningMode::unknown:
      break;
  }
  return QStringLiteral("hidden");
}

DedicatedCatalogPricingSummary DedicatedCatalogPricingSummary::fromJson(const Json& object) {
  const Json& map = asObject(object);
  DedicatedCatalogPricingSummary summary;
  summary.fromPriceCents = intAt(map, "from_price_cents");
  summary.currency = textAt(map, "currency", QStringLiteral("USD"));
  summary.periodLabel = textAt(map, "period_label");
  summary.currentPriceCents = intAt(map, "current_price_cents");
  return summary;
}

Json DedicatedCatalogPricingSummary::toJson() const {
  Json json = Json::object();
  json["from_price_cents"] = fromPriceCents;
  json["currency"] = platform::jsonText(currency);
  json["period_label"] = platform::jsonText(periodLabel);
  // A price of 0 or below is left out and reads back as 0, so a negative value does not survive a
  // round trip.
  if (currentPriceCents > 0) json["current_price_cents"] = currentPriceCents;
  return json;
}

DedicatedCatalogProviderSummary DedicatedCatalogProviderSummary::fromJson(const Json& value) {
  // Null has to be handled before the object test, which would otherwise throw for it.
  if (value.is_null()) return {};
  if (!value.is_object()) {
    throw platform::JsonTypeError(std::string("\"provider_summary\" is ") + platform::jsonTypeName(value) +
                                  ", not an object");
  }
  DedicatedCatalogProviderSummary summary;
  summary.primaryProviderDisplay = textAt(value, "primary_provider_display");
  summary.available = flagAt(value, "available");
  summary.riskTags = textListAt(value, "risk_tags");
  return summary;
}

Json DedicatedCatalogProviderSummary::toJson() const {
  Json json = Json::object();
  json["primary_provider_display"] = platform::jsonText(primaryProviderDisplay);
  json["available"] = available;
  if (!riskTags.isEmpty()) json["risk_tags"] = platform::jsonTextList(riskTags);
  return json;
}

DedicatedCatalogPlan DedicatedCatalogPlan::fromJson(const Json& object) {
  const Json& map = asObject(object);
  // Both members are texts set by position, so swapping their order in the struct would exchange
  // the values without a compile error. DedicatedCatalogPlans::fromJson depends on member order in
  // the same way.
  return DedicatedCatalogPlan{textAt(map, "product_code"), textAt(map, "region_scope")};
}

Json DedicatedCatalogPlan::toJson() const {
  Json json = Json::object();
  json["product_code"] = platform::jsonText(productCode);
  json["region_scope"] = platform::jsonText(regionScope);
  return json;
}

DedicatedCatalogPlans DedicatedCatalogPlans::fromJson(const Json& value) {
  if (!value.is_object()) return {};
  return DedicatedCatalogPlans{objectListAt<DedicatedCatalogPlan>(value, "personal"),
                               objectListAt<DedicatedCatalogPlan>(value, "team")};
}

Json DedicatedCatalogPlans::toJson() const {
  Json json = Json::object();
  json["personal"] = jsonList(personal);
  json["team"] = jsonList(team);
  return json;
}

DedicatedCatalogRegion DedicatedCatalogRegion::fromJson(const Json& object) {
  const Json& map = asObject(object);
  DedicatedCatalogRegion region;
  region.countryCode = textAt(map, "country_code");
  region.countryName = textAt(map, "country_name");
  region.city = textAt(map, "city");
  region.regionCode = textAt(map, "region_code");
  region.labelZh = textAt(map, "label_zh");
  region.labelEn = textAt(map, "label_en");
  region.scope = textAt(map, "scope");
  region.openingMode = parseDedicatedCatalogOpeningMode(optionalTextAt(map, "opening_mode"));
  region.visibleToUsers = flagAt(map, "visible_to_users");
  region.sortOrder = intAt(map, "sort_order");
  // The object test matters because DedicatedCatalogPricingSummary::fromJson accepts anything: a
  // text here would otherwise become a present summary of 0 cents in USD.
  if (const Json* pricing = platform::field(map, "pricing_summary"); pricing != nullptr && pricing->is_object()) {
    region.pricingSummary = DedicatedCatalogPricingSummary::fromJson(*pricing);
  }
  const Json* provider = platform::field(map, "provider_summary");
  const DedicatedCatalogProviderSummary summary =
      provider != nullptr ? DedicatedCatalogProviderSummary::fromJson(*provider) : DedicatedCatalogProviderSummary{};

  // An ordered set: the region's own tags, then the summary's, each text once.
  QSet<QString> seen;
  // The set answers whether a tag was seen, and the list keeps the order: own tags a, b and
  // summary tags b, c give a, b, c. Writing that region and reading it again merges a, b, c with
  // b, c and gives the same list.
  for (const QStringList& tags : {textListAt(map, "risk_tags"), summary.riskTags}) {
    for (const QString& tag : tags) {
      if (!seen.contains(tag)) {
        seen.insert(tag);
        region.riskTags.append(tag);
      }
    }
  }
  // An empty object therefore counts as no summary, and toJson then leaves the key out.
  if (!summary.isEmpty()) region.providerSummary = summary;
  return region;
}

Json DedicatedCatalogRegion::toJson() const {
  Json json = Json::object();
  json["country_code"] = platform::jsonText(countryCode);
  json["country_name"] = platform::jsonText(countryName);
  json["city"] = platform::jsonText(city);
  json["region_code"] = platform::jsonText(regionCode);
  json["label_zh"] = platform::jsonText(labelZh);
  json["label_en"] = platform::jsonText(labelEn);
  json["scope"] = platform::jsonText(scope);
  // Written through the wire text and not nameOf, because the enumerator names, such as
  // autoPurchase, are not the words the parser accepts.
  json["opening_mode"] = platform::jsonText(dedicatedCatalogOpeningModeText(openingMode));
  json["visible_to_users"] = visibleToUsers;
  json["sort_order"] = sortOrder;
  if (pricingSummary) json["pricing_summary"] = pricingSummary->toJson();
  if (providerSummary) json["provider_summary"] = providerSummary->toJson();
  if (!riskTags.isEmpty()) json["risk_tags"] = platform::jsonTextList(riskTags);
  return json;
}

// The two tests cover a missing body and {}. An object with only unfamiliar keys goes on, and ends
// with the same defaults.
DedicatedCatalog DedicatedCatalog::fromJson(const Json& value) {
  if (!value.is_object() || value.empty()) return fallbackEmpty();
  DedicatedCatalog catalog;
  // Passing the member's own initial value as the fallback keeps the default brand defined in one
  // place, the struct; the notice below works the same way.
  catalog.brand = textAt(value, "brand", catalog.brand);
  catalog.catalogVersion = intAt(value, "catalog_version");
  catalog.publishedAt = textAt(value, "published_at");
  catalog.internationalEnabled = flagAt(value, "international_enabled");
  catalog.domesticEnabled = flagAt(value, "domestic_enabled");
  // The status is taken as sent and not derived from the lists: without a "status" key it is empty
  // even when regions follow.
  catalog.status = parseDedicatedCatalogAvailability(optionalTextAt(value, "status"));
  catalog.stale = flagAt(value, "stale");
  catalog.personalRegions = objectListAt<DedicatedCatalogRegion>(value, "personal_regions");
  catalog.teamRegions = objectListAt<DedicatedCatalogRegion>(value, "team_regions");
  catalog.domesticIntentRegions = objectListAt<DedicatedCatalogRegion>(value, "domestic_intent_regions");
  if (const Json* plans = platform::field(value, "plans")) catalog.plans = DedicatedCatalogPlans::fromJson(*plans);
  catalog.notice = textAt(value, "notice", catalog.notice);
  return catalog;
}

Json DedicatedCatalog::toJson() const {
  Json json = Json::object();
  json["brand"] = platform::jsonText(brand);
  json["catalog_version"] = catalogVersion;
  json["published_at"] = platform::jsonText(publishedAt);
  json["international_enabled"] = internationalEnabled;
  json["domestic_enabled"] = domesticEnabled;
  json["status"] = platform::jsonText(nameOf(status));
  json["stale"] = stale;
  json["personal_regions"] = jsonList(personalRegions);
  json["team_regions"] = jsonList(teamRegions);
  json["domestic_intent_regions"] = jsonList(domesticIntentRegions);
  json["plans"] = plans.toJson();
  json["notice"] = platform::jsonText(notice);
  return json;
}

// The fallback is the struct's member initialisers, so changing a default there changes what a
// missing body yields.
DedicatedCatalog DedicatedCatalog::fallbackEmpty() { return DedicatedCatalog{}; }

// Status is the one field that tells this from an empty catalogue, and it survives toJson and
// fromJson.
DedicatedCatalog DedicatedCatalog::fallbackUnavailable() {
  DedicatedCatalog catalog;
  catalog.status = DedicatedCatalogAvailability::unavailable;
  return catalog;
}

}  // namespace brisvale
