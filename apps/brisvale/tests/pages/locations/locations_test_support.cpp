/*
 * Builds node loads and picker inputs for tests, and reads entries and card keys back out of them.
 * JSON lines pass through loadOfLines, which parses them as a version-2 answer, derives the
 * catalogue from that and fills the flat node list from the catalogue. basicLines fills the node
 * list alone, so pickerItem decides by the presence of a catalogue where to look first. A fake
 * environment stands in for the dialog side and holds a confirmation open until the test completes
 * it.
 */
#include "locations_test_support.h"

#include <gtest/gtest.h>

#include "tools/devstack/backend/vpn_area.h"

namespace brisvale::testing {

namespace {

// The latency of cn-gz-01-a is a JSON string, so the parser meets a wrong type and not just an odd
// number. Of the Seoul warnings, one carries padding and markup and the other is blanks only. The
// Seoul line is degraded as a whole although two of its three candidates are healthy.
platform::Json extraLines() {
  return platform::parseJson(R"json([
  {"id": "cn-beijing", "name": "北京", "country": "CN", "country_name": "中国", "region": "beijing", "region_name": "北京",
   "tags": ["domestic"], "status": "public", "health": "healthy",
   "candidates": [
     {"candidate_id": "cn-bj-01-a", "node_id": "cn-bj-01", "name": "北京 01", "country": "CN", "region": "beijing",
      "region_name": "北京", "endpoint_label": "198.51.100.30:443", "status": "public", "health": "healthy",
      "selectable": true, "latency_ms_recent": 12.4}
   ]},
  {"id": "cn-guangzhou", "name": "广州", "country": "CN", "country_name": "中国", "region": "Guang Zhou",
   "region_name": "广州", "tags": ["domestic"], "status": "public", "health": "healthy",
   "candidates": [
     {"candidate_id": "cn-gz-01-a", "node_id": "cn-gz-01", "name": "广州 01", "country": "CN", "region": "Guang Zhou",
      "region_name": "广州", "endpoint_label": "198.51.100.40:51820", "status": "public", "health": "healthy",
      "selectable": true, "latency_ms_recent": "nan"}
   ]},
  {"id": "kr-seoul", "name": "首尔", "country": "KR", "country_name": "韩国", "region": "seoul", "region_name": "首尔",
   "tags": [], "status": "public", "health": "degraded",
   "candidates": [
     {"candidate_id": "kr-01-a", "node_id": "kr-01", "name": "首尔 01", "country": "KR", "region": "seoul",
      "region_name": "首尔", "endpoint_label": "203.0.113.60:51820", "status": "public", "health": "degraded",
      "selectable": false, "health_reason": "容量已满"},
     {"candidate_id": "kr-01-b", "node_id": "kr-02", "name": "首尔 02", "country": "KR", "region": "seoul",
      "region_name": "首尔", "endpoint_label": "203.0.113.61:443", "status": "public", "health": "healthy",
      "selectable": true, "warning": " <b>Busy</b> ", "latency_ms_recent": 88.4},
     {"candidate_id": "kr-01-c", "node_id": "kr-03", "name": "首尔 03", "country": "KR", "region": "seoul",
      "region_name": "首尔", "endpoint_label": "203.0.113.62:443", "status": "public", "health": "healthy",
      "selectable": true, "warning": "   "}
   ]}
])json");
}

// Region, address, port and key are the same for each node, so tests can tell these nodes apart
// only by id, name, country, tags and the two flags.
platform::Json legacyNode(const char* id, const char* name, const char* country,
                          std::initializer_list<const char*> tags, bool recommended = false, bool maintenance = false) {
  // Made an array up front, so a node without tags still carries an empty list.
  platform::Json tagList = platform::Json::array();
  for (const char* tag : tags) tagList.push_back(tag);
  return platform::Json{{"id", id},
                        {"name", name},
                        {"country", country},
                        {"region", ""},
                        {"tags", tagList},
                        {"endpoint_ip", "203.0.113.70"},
                        {"wg_port", 51820},
                        {"server_public_key", "key"},
                        {"is_recommended", recommended},
                        {"is_maintenance", maintenance}};
}

}  // namespace

NodesLoadResult loadOfLines(const platform::Json& lines) {
  NodesLoadResult result;
  result.usedV2 = true;
  platform::Json answer = platform::Json::object();
  answer["api_version"] = 2;
  answer["generated_at"] = "2026-06-26T08:00:00Z";
  answer["lines"] = lines;
  result.v2 = NodeLinesResponse::fromJson(answer);
  result.catalog = NodeCatalogV2::fromResponse(*result.v2);
  // Keeps the flat list in step with the catalogue: same nodes, same order.
  for (const NodePickerItem& item : result.catalog->items) result.nodes.append(item.node);
  return result;
}

NodesLoadResult pickerLines() {
  platform::Json lines = devstack::sampleLines();
  // The extra lines go after the samples, so the positions of the sample lines do not shift. The
  // temporary array lives until the loop ends.
  for (const platform::Json& line : extraLines()) lines.push_back(line);
  return loadOfLines(lines);
}

NodesLoadResult basicLines(bool withReason) {
  const platform::Json nodes = platform::Json::array({
      legacyNode("bj", "北京", "CN", {" domestic "}),
      legacyNode("cn-plain", "", "CN", {}),
      legacyNode("hk", "香港", "HK", {}, true),
      legacyNode("jp", "东京", "JP", {}),
      legacyNode("sh", "上海", "CN", {"domestic"}, true),
      legacyNode("de", "法兰克福", "DE", {}, false, true),
  });
  NodesLoadResult result;
  // Neither the version-2 answer nor the catalogue is set here, which is what sends pickerItem to
  // its legacy branch.
  result.nodes = NodeInfo::listFrom(nodes);
  if (withReason) result.fallbackReason = QStringLiteral("HttpError(502)");
  return result;
}

NodePickerItem pickerItem(const NodesLoadResult& load, const QString& nodeId) {
  // A catalogue without the id is not the end of the search: the node list is tried next.
  if (load.catalog) {
    if (std::optional<NodePickerItem> item = load.catalog->itemForNodeId(nodeId)) return *item;
  }
  for (const NodeInfo& node : load.nodes) {
    if (node.id == nodeId) return legacyPickerItem(node);
  }
  // This failure does not stop the test; the caller goes on with a default entry.
  ADD_FAILURE() << "no entry " << nodeId.toStdString();
  return {};
}

NodeInfo nodeOf(const NodesLoadResult& load, const QString& nodeId) { return pickerItem(load, nodeId).node; }

LinePickerInput pickerInput(NodesLoadResult load, const char* selected, bool connected, bool operatorTabs) {
  LinePickerInput input;
  // The load has been moved from after this, so the lookup below must read input.load.
  input.load = std::move(load);
  // With no selection the connected id stays unset too, even when `connected` is true.
  if (selected) {
    input.selectedNode = nodeOf(input.load, QString::fromUtf8(selected));
    if (connected) input.connectedNodeId = input.selectedNode->id;
  }
  input.connected = connected;
  input.showOperatorTabs = operatorTabs;
  return input;
}

QStringList cardKeys(const LinePickerTab& tab) {
  QStringList keys;
  for (const LinePickerRow& row : tab.rows) {
    if (row.kind == LinePickerRow::Kind::card) keys.append(row.card.key);
  }
  return keys;
}

QStringList sectionKeys(const LinePickerTab& tab) {
  QStringList keys;
  for (const LinePickerRow& row : tab.rows) {
    if (row.kind == LinePickerRow::Kind::section) keys.append(row.sectionKey);
  }
  return keys;
}

// The result points into the tab's rows, so the tab must outlive it and stay unchanged; do not
// pass a temporary.
const LineCardView* findCard(const LinePickerTab& tab, const QString& key) {
  for (const LinePickerRow& row : tab.rows) {
    if (row.kind == LinePickerRow::Kind::card && row.card.key == key) return &row.card;
  }
  ADD_FAILURE() << "no card " << key.toStdString() << " in " << tab.label.toStdString();
  return nullptr;
}

// Keys follow tab order, and a card shown in two tabs is listed twice.
QStringList allCardKeys(const LinePickerView& view) {
  QStringList keys;
  for (const LinePickerTab& tab : view.tabs) keys += cardKeys(tab);
  return keys;
}

FakeLinePickerEnvironment::FakeLinePickerEnvironment() : language(std::make_shared<AppLocalizationsZh>()) {}

QCoro::Task<bool> FakeLinePickerEnvironment::confirmWarning(LineWarningTexts texts) {
  // Recorded before the wait, so a test can inspect the texts while the dialog is still open.
  dialogs.push_back(std::move(texts));
  // The task comes from a member, so the environment must outlive a pending dialog.
  const bool given = co_await answer.task();
  co_return given;
}

}  // namespace brisvale::testing
