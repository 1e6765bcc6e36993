/*
 * Builds two sets of line data as JSON: a small handwritten list with varied states, and a
 * generated answer of whatever size the caller asks for. The first is parsed from a literal and
 * returned as a bare array. The second derives its fields from the line and entry indexes and
 * wraps the lines in an object with a version and a timestamp. Neither keeps state between calls,
 * so a caller may change its result freely.
 */
#include "platform/core/json.h"
#include "tools/devstack/backend/vpn_area.h"

namespace devstack {

// The entries deliberately differ in shape: "client_notice" is present but empty on hk, filled on
// cn-shanghai and absent elsewhere, and only hk-01-a has recent success and latency figures.
// Between them they cover public, testing and maintenance, and healthy, degraded, unknown and
// down. The only candidate that is not selectable is de-01-a, so removing it loses that case.
platform::Json sampleLines() {
  // Documentation addresses (RFC 5737) only.
  return platform::parseJson(R"json([
  {"id": "hk", "name": "香港", "country": "HK", "country_name": "中国香港", "region": "hk", "region_name": "香港",
   "tags": ["asia"], "client_notice": "", "status": "public", "health": "healthy", "label": "推荐", "recommended": true,
   "candidates": [
     {"candidate_id": "hk-01-a", "node_id": "hk-01", "name": "香港 01", "country": "HK", "region": "hk",
      "region_name": "香港", "endpoint_label": "203.0.113.10:51820", "status": "public", "health": "healthy",
      "label": "推荐", "selectable": true, "recommended": true, "success_rate_recent": 0.99, "latency_ms_recent": 38.5},
     {"candidate_id": "hk-01-b", "node_id": "hk-02", "name": "香港 02", "country": "HK", "region": "hk",
      "region_name": "香港", "endpoint_label": "203.0.113.11:443", "status": "public", "health": "healthy",
      "label": "", "selectable": true, "recommended": false}
   ]},
  {"id": "jp-tokyo", "name": "东京", "country": "JP", "country_name": "日本", "region": "tokyo", "region_name": "东京",
   "tags": ["asia"], "status": "public", "health": "healthy", "recommended": true,
   "candidates": [
     {"candidate_id": "jp-01-a", "node_id": "jp-01", "name": "东京 01", "country": "JP", "region": "tokyo",
      "region_name": "东京", "endpoint_label": "203.0.113.20:51820", "status": "public", "health": "healthy",
      "selectable": true, "recommended": true}
   ]},
  {"id": "us-west", "name": "洛杉矶", "country": "US", "country_name": "美国", "region": "los-angeles",
   "region_name": "洛杉矶", "tags": [], "status": "public", "health": "degraded",
   "candidates": [
     {"candidate_id": "us-01-a", "node_id": "us-01", "name": "洛杉矶 01", "country": "US", "region": "los-angeles",
      "region_name": "洛杉矶", "endpoint_label": "203.0.113.30:51820", "status": "public", "health": "degraded",
      "health_reason": "高峰期延迟较高", "selectable": true}
   ]},
  {"id": "cn-shanghai", "name": "上海", "country": "CN", "country_name": "中国", "region": "shanghai", "region_name": "上海",
   "tags": ["domestic"], "client_notice": "仅用于访问国内服务", "status": "public", "health": "healthy",
   "candidates": [
     {"candidate_id": "cn-sh-01-a", "node_id": "cn-sh-01", "name": "上海 01", "country": "CN", "region": "shanghai",
      "region_name": "上海", "endpoint_label": "198.51.100.10:51820", "status": "public", "health": "healthy", "selectable": true},
     {"candidate_id": "cn-sh-01-b", "node_id": "cn-sh-02", "name": "上海 02", "country": "CN", "region": "shanghai",
      "region_name": "上海", "endpoint_label": "198.51.100.11:443", "status": "public", "health": "healthy", "selectable": true}
   ]},
  {"id": "cn-shenzhen", "name": "深圳", "country": "CN", "country_name": "中国", "region": "shenzhen", "region_name": "深圳",
   "tags": ["domestic"], "status": "public", "health": "healthy",
   "candidates": [
     {"candidate_id": "cn-sz-01-a", "node_id": "cn-sz-01", "name": "深圳 01", "country": "CN", "region": "shenzhen",
      "region_name": "深圳", "endpoint_label": "198.51.100.20:443", "status": "public", "health": "healthy", "selectable": true},
     {"candidate_id": "cn-sz-01-b", "node_id": "cn-sz-02", "name": "深圳 02", "country": "CN", "region": "shenzhen",
      "region_name": "深圳", "endpoint_label": "198.51.100.21:51820", "status": "public", "health": "healthy", "selectable": true}
   ]},
  {"id": "sg-testing", "name": "新加坡（测试）", "country": "SG", "country_name": "新加坡", "region": "singapore",
   "region_name": "新加坡", "tags": [], "status": "testing", "health": "unknown", "label": "测试",
   "candidates": [
     {"candidate_id": "sg-01-a", "node_id": "sg-01", "name": "新加坡 01", "country": "SG", "region": "singapore",
      "region_name": "新加坡", "endpoint_label": "203.0.113.40:51820", "status": "testing", "health": "unknown",
      "label": "测试", "selectable": true, "warning": "测试线路，可能不稳定"}
   ]},
  {"id": "de-frankfurt", "name": "法兰克福", "country": "DE", "country_name": "德国", "region": "frankfurt",
   "region_name": "法兰克福", "tags": [], "status": "maintenance", "health": "down",
   "candidates": [
     {"candidate_id": "de-01-a", "node_id": "de-01", "name": "法兰克福 01", "country": "DE", "region": "frankfurt",
      "region_name": "法兰克福", "endpoint_label": "203.0.113.50:51820", "status": "maintenance", "health": "down",
      "health_reason": "维护中", "selectable": false, "failure_kind": "handshake_timeout"}
   ]}
])json");
}

// The result depends on the two arguments alone, with no randomness or clock, so equal calls give
// equal answers. A count of zero or less gives an empty array: no lines at all, or lines whose
// "candidates" is empty.
platform::Json generatedLinesAnswer(int lineCount, int entryPoints) {
  using platform::Json;
  // The three tables are parallel and share the index i % 8, so a new country needs an entry in
  // each of them and a new modulus.
  static const char* const kCountries[] = {"HK", "JP", "US", "CN", "SG", "DE", "GB", "KR"};
  // Chinese names, as the real lines carry.
  static const char* const kCountryNames[] = {"中国香港", "日本", "美国", "中国", "新加坡", "德国", "英国", "韩国"};
  static const char* const kCities[] = {"香港", "东京", "洛杉矶", "上海", "新加坡", "法兰克福", "伦敦", "首尔"};
  Json lines = Json::array();
  for (int i = 0; i < lineCount; ++i) {
    const std::string country = kCountries[i % 8];
    const std::string id = "line-" + std::to_string(i);
    const std::string region =
        country == "CN" ? (i % 16 < 8 ? "shanghai" : "shenzhen") : "region-" + std::to_string(i % 40);
    Json line = {{"id", id},
                 {"name", std::string(kCities[i % 8]) + " " + std::to_string(i) + " 线"},
                 {"country", country},
                 {"country_name", kCountryNames[i % 8]},
                 {"region", region},
                 {"region_name", "区域 " + region},
                 {"tags", country == "CN" ? Json::array({"domestic"}) : Json::array({"asia", "fast"})},
                 {"client_notice", ""},
                 {"status", i % 50 == 0 ? "testing" : "public"},
                 {"health", "healthy"},
                 {"label", ""},
                 {"recommended", i % 10 == 0}};
    Json candidates = Json::array();
    for (int e = 0; e < entryPoints; ++e) {
      // Line id plus entry index keeps node ids unique across the whole answer, such as line-7-2,
      // with the candidate id line-7-2-c.
      const std::string node = id + "-" + std::to_string(e);
      // Entry 0 gets 51820 and the later ones count up from 444, so entry 2 gets 445.
      const int port = e == 0 ? 51820 : 443 + e;
      candidates.push_back({{"candidate_id", node + "-c"},
                            {"node_id", node},
                            {"name", "节点 " + node},
                            {"country", country},
                            {"region", region},
                            {"region_name", "区域 " + region},
                            {"endpoint_label", "198.51." + std::to_string(i % 250) + "." + std::to_string(e + 1) + ":" +
                                                   std::to_string(port)},
                            {"status", i % 97 == 0 ? "maintenance" : "public"},
                            {"health", "healthy"},
                            {"label", ""},
                            {"selectable", i % 97 != 0},
                            {"recommended", e == 0 && i % 10 == 0},
                            {"warning", e == 2 ? Json("backup entry") : Json(nullptr)},
                            {"health_reason", nullptr},
                            {"last_checked_at", "2026-06-26T08:00:00.000Z"},
                            {"success_rate_recent", 0.97},
                            {"latency_ms_recent", 40.0 + e}});
    }
    // Attached only once filled; the moved-from array is not read again, as each pass makes a new
    // one.
    line["candidates"] = std::move(candidates);
    lines.push_back(std::move(line));
  }
  // Unlike the handwritten list, the lines sit under "lines" here, so callers cannot swap one
  // result for the other. The timestamp is fixed to keep the output repeatable.
  return Json{{"api_version", 2}, {"generated_at", "2026-06-26T08:00:00.000Z"}, {"lines", std::move(lines)}};
}

}  // namespace devstack
