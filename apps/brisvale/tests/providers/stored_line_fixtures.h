#pragma once

// Line lists and selected lines whose stored texts are kept under data/ as the client has
// stored them: every stored field, optional fields present and absent, and texts that the
// stored form escapes (quotes, newlines, control characters) or replaces (a lone surrogate,
// invalid UTF-8 inside a node's raw object).

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <fstream>
#include <iterator>
#include <string>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "services/nodes_load_result.h"

namespace brisvale::testing {

// The bytes of a file under data/ (empty when it cannot be read, which fails the test).
inline std::string storedFixture(const std::string& name) {
  std::ifstream file(std::string(BRISVALE_PROVIDERS_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A table case's name for the file it checks: the name without its ending.
inline std::string fixtureCaseName(const std::string& file) { return file.substr(0, file.find('.')); }

inline platform::UtcTime fixtureTime(const char* iso) { return *platform::parseIso(QString::fromLatin1(iso)); }

// A version-2 answer, an empty fallback reason beside it: an entry point with every optional
// field, one with none, a line with no entry points; odd texts in the line's fields.
inline NodesLoadResult fixtureVersion2List() {
  const platform::Json answer = platform::parseJson(R"({"api_version": 2, "generated_at": "2026-06-26T08:00:00Z",
    "lines": [
      {"id": "hk", "name": "香港 \"快\"", "country": "HK", "country_name": "中国香港", "region": "hk",
       "region_name": "香港", "tags": ["asia", "a/b\\c"], "client_notice": "第一行\n第二行\t\r\u0001\u001f 😀 \u2028",
       "status": "public", "health": "healthy", "label": "推荐", "recommended": true,
       "candidates": [
         {"candidate_id": "hk-01-a", "node_id": "hk-01", "name": "香港 01", "country": "HK", "region": "hk",
          "region_name": "香港", "endpoint_label": "203.0.113.10:51820", "status": "public", "health": "healthy",
          "label": "推荐", "selectable": true, "recommended": true, "warning": "高峰期\"拥挤\"",
          "health_reason": "延迟较高\r\n", "last_checked_at": "2026-06-26T07:59:00Z",
          "last_success_at": "2026-06-26T07:58:00Z", "failure_kind": "handshake_timeout",
          "success_rate_recent": 0.30000000000000004, "latency_ms_recent": 38.5},
         {"candidate_id": "hk-01-b", "node_id": "hk-02", "name": "香港 02", "endpoint_label": "203.0.113.11:443",
          "selectable": false}
       ]},
      {"id": "sg-testing", "name": "新加坡（测试）", "country": "SG", "status": "testing", "health": "unknown",
       "candidates": [
         {"candidate_id": "sg-01-a", "node_id": "sg-01", "name": "新加坡 01", "country": "SG",
          "endpoint_label": "203.0.113.40:51820", "status": "testing", "health": "unknown", "label": "测试",
          "selectable": true, "warning": "测试线路，可能不稳定", "success_rate_recent": 1, "latency_ms_recent": -0.0}
       ]},
      {"id": "empty", "name": "空线路", "candidates": []}
    ]})");
  NodesLoadResult result;
  result.usedV2 = true;
  result.v2 = NodeLinesResponse::fromJson(answer);
  result.catalog = NodeCatalogV2::fromResponse(*result.v2);
  for (const NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  result.fallbackReason = QString();
  return result;
}

// A legacy list with a fallback reason: flags true, false and absent, a raw object with
// numbers of every kind, a raw value that is no object, a lone surrogate and invalid UTF-8.
inline NodesLoadResult fixtureLegacyList() {
  NodesLoadResult result;
  result.nodes = NodeInfo::listFrom(platform::parseJson(R"([
    {"id": "hk-01", "name": "香港 01 \"快\"\n\t\u0001", "country": "HK", "region": "hk", "tags": ["asia", "亚洲\\"],
     "client_notice": "高峰期拥挤 </script>", "endpoint_ip": "203.0.113.10", "wg_port": 51821,
     "wg_server_public_key": "c2VydmVy", "is_recommended": true, "is_maintenance": null,
     "extra": [1, -2, 18446744073709551615, 0.1, 443.0, 1e300, null, {"深": {"k": []}}], "/": "a/b"},
    {"node_id": "us-01", "name": "洛杉矶", "is_maintenance": false}
  ])"));
  result.nodes[0].regionName = QStringLiteral("香港");
  result.nodes[0].raw.edit()[std::string("bad\xff")] = std::string("a\xc3(b");
  result.nodes[1].raw = platform::Json::array({1});  // no object: stored as {}
  result.nodes[1].name = QStringLiteral("lone ") + QChar(0xD83D) + QStringLiteral(" 😀");
  result.nodes[1].presentationLabel = QString();
  result.nodes[1].presentationSelectable = false;
  result.fallbackReason = QStringLiteral("ApiException(503): 线路 v2 unavailable");
  return result;
}

// The legacy list as it reads back: what the stored form replaced, replaced.
inline NodesLoadResult fixtureLegacyListReadBack() {
  NodesLoadResult result = fixtureLegacyList();
  platform::Json& raw = result.nodes[0].raw.edit();
  raw.erase(std::string("bad\xff"));
  raw["bad\xef\xbf\xbd"] = "a\xef\xbf\xbd(b";
  result.nodes[1].raw = platform::Json::object();
  result.nodes[1].name = QStringLiteral("lone \uFFFD 😀");
  return result;
}

// The selected lines: a version-2 node (its presentation fields all set) and the odd legacy one.
inline NodeInfo fixtureVersion2Node() {
  for (const NodeInfo& node : fixtureVersion2List().nodes) {
    if (node.id == "sg-01") return node;
  }
  ADD_FAILURE() << "no sg-01";
  return {};
}
inline NodeInfo fixtureLegacyNode() { return fixtureLegacyList().nodes[1]; }
inline NodeInfo fixtureLegacyNodeReadBack() { return fixtureLegacyListReadBack().nodes[1]; }

}  // namespace brisvale::testing
