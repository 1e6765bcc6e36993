#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/core/enum_names.h"
#include "platform/core/json.h"

// The dedicated-line catalogue: the regions in which personal and team dedicated lines can be
// ordered, as the backend publishes it and as it is cached (one JSON form for both).
//
// Readers are lenient and fill defaults: texts are the text form of any value but null (not
// trimmed), integers take a JSON integer, truncate any other number toward zero and parse a
// text (anything else 0), booleans are true only for the JSON literal true. The one error is
// a "provider_summary" that is neither an object nor null: platform::JsonTypeError, which
// makes the whole catalogue unreadable.
namespace brisvale {

// The catalogue is published; it offers nothing (or no body came); it could not be fetched.
BRISVALE_NAMED_ENUM(DedicatedCatalogAvailability, ready, empty, unavailable);

// How a region opens after an order. `unknown` has no wire text of its own.
BRISVALE_NAMED_ENUM(DedicatedCatalogOpeningMode, autoPurchase, manualConfirm, comingSoon, hidden, unknown);

// Purchase scope of a dedicated line: Mainland China or outside it.
BRISVALE_NAMED_ENUM(DedicatedRegionGroup, domestic, international);

// Dedicated product group, in the order the plans screen shows its sections.
BRISVALE_NAMED_ENUM(DedicatedCatalogGroup, personal, team);

// Continent section of an international region.
BRISVALE_NAMED_ENUM(DedicatedMarketRegionGroup, asia, europe, northAmerica, southAmerica, oceania, africa);

// What the Mainland China tab offers.
BRISVALE_NAMED_ENUM(DomesticRegionDisplayMode, comingSoon, catalog, fallback);

// Trimmed and lower-cased: "ready" and "unavailable" give theirs; anything else, absent
// included, is `empty`.
DedicatedCatalogAvailability parseDedicatedCatalogAvailability(const std::optional<QString>& text);
// Trimmed and lower-cased: "auto_purchase", "manual_confirm", "coming_soon", "hidden"; anything
// else, absent included, is `unknown`.
DedicatedCatalogOpeningMode parseDedicatedCatalogOpeningMode(const std::optional<QString>& text);
// The wire text; `unknown` is written "hidden" (both are invisible to users).
QString dedicatedCatalogOpeningModeText(DedicatedCatalogOpeningMode mode);

// Money in cents of its currency; only currentPriceCents is read (the region score).
struct DedicatedCatalogPricingSummary {
  qint64 fromPriceCents = 0;
  QString currency = QStringLiteral("USD");
  QString periodLabel;
  qint64 currentPriceCents = 0;

  static DedicatedCatalogPricingSummary fromJson(const platform::Json& object);
  // "current_price_cents" only when it is above 0.
  platform::Json toJson() const;

  bool operator==(const DedicatedCatalogPricingSummary&) const = default;
};

struct DedicatedCatalogProviderSummary {
  QString primaryProviderDisplay;
  bool available = false;
  QStringList riskTags;  // text forms, empty ones dropped, duplicates kept

  // Null gives the empty summary; an object is read; any other value throws
  // platform::JsonTypeError.
  static DedicatedCatalogProviderSummary fromJson(const platform::Json& value);
  // "risk_tags" only when not empty.
  platform::Json toJson() const;

  // No display text, not available, no tags.
  bool isEmpty() const { return primaryProviderDisplay.isEmpty() && !available && riskTags.isEmpty(); }

  bool operator==(const DedicatedCatalogProviderSummary&) const = default;
};

struct DedicatedCatalogPlan {
  QString productCode;
  QString regionScope;

  static DedicatedCatalogPlan fromJson(const platform::Json& object);
  platform::Json toJson() const;

  bool operator==(const DedicatedCatalogPlan&) const = default;
};

struct DedicatedCatalogPlans {
  QList<DedicatedCatalogPlan> personal;
  QList<DedicatedCatalogPlan> team;

  // Anything but an object gives both lists empty.
  static DedicatedCatalogPlans fromJson(const platform::Json& value);
  platform::Json toJson() const;

  bool operator==(const DedicatedCatalogPlans&) const = default;
};

// One orderable region. The region code is the identity the rest of the system passes around.
struct DedicatedCatalogRegion {
  QString countryCode;  // ISO 3166 alpha-2 in any letter case, untrimmed
  QString countryName;
  QString city;
  QString regionCode;
  QString labelZh;
  QString labelEn;
  QString scope;
  DedicatedCatalogOpeningMode openingMode = DedicatedCatalogOpeningMode::unknown;
  bool visibleToUsers = false;
  qint64 sortOrder = 0;
  std::optional<DedicatedCatalogPricingSummary> pricingSummary;  // only from an object
  // Absent when the summary read is empty (no display text, not available, no tags).
  std::optional<DedicatedCatalogProviderSummary> providerSummary;
  // The region's own tags, then the provider summary's, first occurrence kept.
  QStringList riskTags;

  // Throws platform::JsonTypeError for a "provider_summary" that is neither object nor null.
  static DedicatedCatalogRegion fromJson(const platform::Json& object);
  // The summaries and "risk_tags" only when present / not empty.
  platform::Json toJson() const;

  bool operator==(const DedicatedCatalogRegion&) const = default;
};

struct DedicatedCatalog {
  QString brand = QStringLiteral("tarnwick");
  qint64 catalogVersion = 0;
  QString publishedAt;
  bool internationalEnabled = false;
  bool domesticEnabled = false;
  DedicatedCatalogAvailability status = DedicatedCatalogAvailability::empty;
  bool stale = false;
  QList<DedicatedCatalogRegion> personalRegions;
  QList<DedicatedCatalogRegion> teamRegions;
  QList<DedicatedCatalogRegion> domesticIntentRegions;
  DedicatedCatalogPlans plans;
  QString notice = QStringLiteral("catalog_readonly");

  // Null, anything but an object and an object without keys give fallbackEmpty. Throws
  // platform::JsonTypeError for an unreadable "provider_summary" in any region.
  static DedicatedCatalog fromJson(const platform::Json& value);
  // All twelve keys, always, in the fixed order.
  platform::Json toJson() const;

  static DedicatedCatalog fallbackEmpty();
  // fallbackEmpty with status `unavailable`.
  static DedicatedCatalog fallbackUnavailable();

  bool operator==(const DedicatedCatalog&) const = default;
};

}  // namespace brisvale
