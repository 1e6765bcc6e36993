#pragma once

// Catalogues for the region panel tests and screenshots, and a catalogue source whose answers
// the test gives or holds.

#include <QString>

#include <initializer_list>
#include <optional>

#include "completer.h"
#include "models/dedicated_catalog.h"
#include "platform/core/json.h"
#include "services/dedicated_catalog_api_service.h"

namespace brisvale::testing {

// One region of a catalogue answer.
inline platform::Json regionJson(const char* country, const char* code, const char* mode, int sortOrder,
                                 const char* labelZh = "", const char* labelEn = "", bool visible = true) {
  return platform::Json{{"country_code", country}, {"region_code", code},  {"label_zh", labelZh},
                        {"label_en", labelEn},     {"opening_mode", mode}, {"visible_to_users", visible},
                        {"sort_order", sortOrder}};
}

// A published catalogue with both offers on and these regions (personal and team lists alike).
inline DedicatedCatalog readyCatalog(std::initializer_list<platform::Json> international,
                                     std::initializer_list<platform::Json> domestic = {}, bool domesticEnabled = true) {
  platform::Json regions = platform::Json::array();
  for (const platform::Json& r : international) regions.push_back(r);
  platform::Json cities = platform::Json::array();
  for (const platform::Json& r : domestic) cities.push_back(r);
  return DedicatedCatalog::fromJson(platform::Json{{"status", "ready"},
                                                   {"international_enabled", true},
                                                   {"domestic_enabled", domesticEnabled},
                                                   {"personal_regions", regions},
                                                   {"team_regions", regions},
                                                   {"domestic_intent_regions", cities}});
}

// Fifteen places in five continents (twelve featured, three in continent sections), some
// opening after review, and three Mainland China cities.
inline DedicatedCatalog fullCatalog() {
  return readyCatalog(
      {regionJson("HK", "hk-hong-kong-1", "auto_purchase", 1, "香港", "Hong Kong"),
       regionJson("SG", "vultr-sg-1", "auto_purchase", 2, "新加坡", "Singapore"),
       regionJson("JP", "jp-tokyo-1", "manual_confirm", 5, "东京 1", "Tokyo 1"),
       regionJson("JP", "vultr-jp-tokyo-2", "auto_purchase", 9, "", "Tokyo 2"),
       regionJson("US", "vultr-us-los-angeles-1", "auto_purchase", 10),
       regionJson("US", "us-new-york-1", "manual_confirm", 11),
       regionJson("GB", "gb-london-1", "auto_purchase", 12, "", "London"),
       regionJson("DE", "do-de-frankfurt-1", "auto_purchase", 20, "德国 · 法兰克福", "Frankfurt"),
       regionJson("AU", "vultr-au-sydney-2", "manual_confirm", 30),
       regionJson("CA", "ca-toronto-1", "auto_purchase", 31), regionJson("KR", "kr-seoul-1", "auto_purchase", 32),
       regionJson("NL", "nl-amsterdam-1", "auto_purchase", 33),
       regionJson("FR", "fr-paris-1", "coming_soon", 40, "法国 · 巴黎", "Paris"),
       regionJson("BR", "br-sao-paulo-1", "manual_confirm", 50, "", "São Paulo"),
       regionJson("ZA", "za-johannesburg-1", "coming_soon", 60), regionJson("IN", "in-mumbai-1", "manual_confirm", 61)},
      {regionJson("CN", "CN-SH", "manual_confirm", 1, "上海", "Shanghai"),
       regionJson("CN", "CN-GZ", "manual_confirm", 2, "广州", "Guangzhou"),
       regionJson("CN", "CN-CD", "manual_confirm", 3, "成都", "Chengdu")});
}

// The catalogue source of dedicatedCatalogProvider: each fetch gives `answer` at once, or
// waits for `held` when no answer is set.
class ScriptedCatalogApi final : public DedicatedCatalogApi {
 public:
  QCoro::Task<DedicatedCatalog> fetchCatalog(QString /*locale*/) override {
    ++fetches;
    if (answer) {
      DedicatedCatalog given = *answer;
      co_return given;
    }
    DedicatedCatalog released = co_await held.task();
    co_return released;
  }

  std::optional<DedicatedCatalog> answer;
  Completer<DedicatedCatalog> held;
  int fetches = 0;
};

}  // namespace brisvale::testing
