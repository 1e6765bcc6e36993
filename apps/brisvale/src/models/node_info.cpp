#include "models/node_info.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "models/endpoint_label.h"
#include "platform/core/json_writer.h"
#include "platform/core/lenient.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;

template <typename Value>
QString text(const Value& map, std::initializer_list<std::string_view> keys) {
  return platform::readText(platform::field(map, keys)).value_or(QString());
}

// For the texts that repeat from node to node.
template <typename Value>
QString text(const Value& map, std::initializer_list<std::string_view> keys, platform::TextPool& pool) {
  return platform::readText(platform::field(map, keys), pool).value_or(QString());
}

template <typename Field>
int readPort(const Field& value) {
  const auto port = platform::readInt(value);
  if (!port || *port < std::numeric_limits<int>::min() || *port > std::numeric_limits<int>::max()) {
    return NodeInfo::kDefaultWgPort;
  }
  return static_cast<int>(*port);
}

// UTF-8 of a text; the usual all-ASCII ids and labels are copied without conversion.
std::string utf8Of(const QString& text) {
  const qsizetype n = text.size();
  const QChar* d = text.constData();
  for (qsizetype i = 0; i < n; ++i) {
    if (d[i].unicode() >= 0x80) return platform::toUtf8(text);
  }
  std::string out(static_cast<std::size_t>(n), '\0');
  for (qsizetype i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(d[i].unicode());
  return out;
}

// A version-2 node's `raw`: its ids and endpoint label, built into a tree only when read. The
// catalogue makes one node per entry point, and the cache writer writes these texts as they are.
class V2NodeRaw final : public platform::SharedJson::Source {
 public:
  V2NodeRaw(const NodeCandidateV2& candidate, const QString& lineId)
      : nodeId_(candidate.nodeId),
        candidateId_(candidate.candidateId),
        lineId_(lineId),
        endpointLabel_(candidate.endpointLabel) {}

  Json::value_t type() const noexcept override { return Json::value_t::object; }

  Json build() const override {
    Json raw = Json::object();
    auto& object = raw.get_ref<Json::object_t&>();
    object.reserve(kMembers);
    for (const auto& [key, text] : members()) object.emplace_back(std::string(key), utf8Of(*text));
    return raw;
  }

  void write(platform::JsonWriter& w) const override {
    w.beginObject();
    for (const auto& [key, text] : members()) {
      w.key(key);
      w.text(*text);
    }
    w.endObject();
  }

  // A list's comparison with the list shown (a restart's cached one, read as trees, or the
  // last fresh one) asks every node: answered from the texts.
  bool equals(const Json& tree) const override {
    const auto* object = tree.get_ptr<const Json::object_t*>();
    if (object == nullptr || object->size() != kMembers) return false;
    auto member = object->begin();
    for (const auto& [key, text] : members()) {
      const auto* value = member->second.get_ptr<const std::string*>();
      if (member->first != key || value == nullptr || !platform::equalsUtf8(*text, *value)) return false;
      ++member;
    }
    return true;
  }

  bool equals(const Source& other) const override {
    const auto* raw = dynamic_cast<const V2NodeRaw*>(&other);
    if (raw != nullptr && nodeId_ == raw->nodeId_ && candidateId_ == raw->candidateId_ && lineId_ == raw->lineId_ &&
        endpointLabel_ == raw->endpointLabel_) {
      return true;
    }
    // Texts that differ may still give one tree (lone surrogates are all U+FFFD).
    return Source::equals(other);
  }

 private:
  static constexpr std::size_t kMembers = 4;

  std::array<std::pair<std::string_view, const QString*>, kMembers> members() const {
    return {{{"node_id", &nodeId_},
             {"candidate_id", &candidateId_},
             {"line_id", &lineId_},
             {"endpoint_label", &endpointLabel_}}};
  }

  QString nodeId_;
  QString candidateId_;
  QString lineId_;
  QString endpointLabel_;
};

NodeInfo v2Node(const NodeCandidateV2& candidate, const NodeLineV2& line, const QString& lineId,
                const std::optional<QString>& host, const std::optional<int>& port) {
  return NodeInfo{
      .id = candidate.nodeId,
      .name = candidate.name,
      .country = candidate.country,
      .region = candidate.region.isEmpty() ? line.region : candidate.region,
      .regionName = candidate.regionName.isEmpty() ? line.regionName : candidate.regionName,
      .tags = line.tags,
      .clientNotice = line.clientNotice,
      .endpointIp = host.value_or(QString()),
      .wgPort = port.value_or(NodeInfo::kDefaultWgPort),
      .serverPublicKey = {},
      .isRecommended = std::nullopt,
      .isMaintenance = std::nullopt,
      .presentationLabel = candidate.label,
      .presentationHealth = candidate.health,
      .presentationWarning = candidate.warning,
      .presentationHealthReason = candidate.healthReason,
      .presentationSelectable = candidate.selectable,
      .presentationRecommended = candidate.recommended,
      .fromNodesV2 = true,
      .raw = platform::SharedJson(std::make_shared<const V2NodeRaw>(candidate, lineId)),
  };
}

// The same reading for nlohmann and simdjson values.
template <typename Value>
NodeInfo readFields(const Value& json, platform::TextPool& pool) {
  NodeInfo node;
  node.id = text(json, {"id", "node_id"});
  node.name = text(json, {"name"});
  node.country = text(json, {"country"}, pool);
  node.region = text(json, {"region"}, pool);
  node.tags = platform::readTags(platform::field(json, "tags"), pool);
  node.clientNotice = text(json, {"client_notice", "clientNotice"}, pool);
  node.endpointIp = text(json, {"endpoint_ip", "endpointIp"});
  node.wgPort = readPort(platform::field(json, {"wg_port", "wgPort"}));
  node.serverPublicKey = text(json, {"wg_server_public_key", "server_public_key", "wgServerPublicKey"});
  node.isRecommended =
      platform::readStrictBool(platform::field(json, {"is_recommended", "isRecommended"}), "is_recommended");
  node.isMaintenance =
      platform::readStrictBool(platform::field(json, {"is_maintenance", "isMaintenance"}), "is_maintenance");
  return node;
}

}  // namespace

NodeInfo NodeInfo::fromJson(const Json& json) {
  platform::TextPool pool;
  return fromJson(json, pool);
}

NodeInfo NodeInfo::fromJson(const Json& json, platform::TextPool& pool) {
  NodeInfo node = fieldsFromJson(json, pool);
  if (json.is_object()) node.raw = json;
  return node;
}

NodeInfo NodeInfo::fieldsFromJson(const Json& json) {
  platform::TextPool pool;
  return readFields(json, pool);
}

NodeInfo NodeInfo::fieldsFromJson(const Json& json, platform::TextPool& pool) { return readFields(json, pool); }

NodeInfo NodeInfo::fieldsFromSimd(platform::SimdValue json) {
  platform::TextPool pool;
  return readFields(json, pool);
}

NodeInfo NodeInfo::fieldsFromSimd(platform::SimdValue json, platform::TextPool& pool) { return readFields(json, pool); }

QList<NodeInfo> NodeInfo::listFrom(const Json& value) {
  QList<NodeInfo> nodes;
  const std::vector<Json> elements = platform::readObjectListStrict(value, "nodes");
  platform::TextPool pool;  // views `elements`
  for (const Json& element : elements) nodes.append(fromJson(element, pool));
  return nodes;
}

NodeInfo NodeInfo::fromV2Candidate(const NodeCandidateV2& candidate, const NodeLineV2& line, const QString& lineId) {
  return v2Node(candidate, line, lineId, endpointLabelHost(candidate.endpointLabel),
                endpointLabelPort(candidate.endpointLabel));
}

NodeInfo NodeInfo::fromV2Candidate(const NodeCandidateV2& candidate, const CandidateAttempt& attempt,
                                   const NodeLineV2& line, const QString& lineId) {
  // The attempt read host and port from the same label with the same readers.
  return v2Node(candidate, line, lineId, attempt.host, attempt.port);
}

namespace {

// The first node, the first "hk-01", and the same among the recommended selectable ones, of the
// nodes added.
struct DefaultPool {
  const NodeInfo* first = nullptr;
  const NodeInfo* hk = nullptr;
  const NodeInfo* firstRecommended = nullptr;
  const NodeInfo* hkRecommended = nullptr;

  void add(const NodeInfo& node) {
    const bool isHk = node.id == u"hk-01";
    if (!first) first = &node;
    if (isHk && !hk) hk = &node;
    if (node.presentationRecommended.value_or(false) && node.presentationSelectable.value_or(true)) {
      if (!firstRecommended) firstRecommended = &node;
      if (isHk && !hkRecommended) hkRecommended = &node;
    }
  }
  const NodeInfo& pick() const {
    if (firstRecommended) return hkRecommended ? *hkRecommended : *firstRecommended;
    return hk ? *hk : *first;
  }
};

}  // namespace

std::optional<NodeInfo> NodeInfo::pickDefault(const QList<NodeInfo>& nodes) {
  if (nodes.isEmpty()) return std::nullopt;
  // The pool: the lines that are not domestic only, or all when every line is. One walk without
  // copies: the list may hold tens of thousands of nodes.
  DefaultPool all;
  DefaultPool international;
  for (const NodeInfo& node : nodes) {
    all.add(node);
    if (!node.isDomesticOnly()) international.add(node);
  }
  return international.first ? international.pick() : all.pick();
}

std::optional<QString> NodeInfo::presentationEndpointLabel() const {
  const Json* label = platform::field(*raw, "endpoint_label");
  if (!label) return std::nullopt;
  const QString trimmed = platform::trimWs(platform::textForm(*label));
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<QString> NodeInfo::endpointHost() const {
  const QString ip = platform::trimWs(endpointIp);
  if (!ip.isEmpty()) return ip;
  if (const auto label = presentationEndpointLabel()) return endpointLabelHost(*label);
  return std::nullopt;
}

int NodeInfo::endpointPort() const {
  if (platform::isBlank(endpointIp)) {
    if (const auto label = presentationEndpointLabel()) {
      if (const auto port = endpointLabelPort(*label)) return *port;
    }
  }
  return wgPort;
}

namespace {

// trimWs(tag).toLower() is `lower`, an ASCII word; without a copy when the tag is ASCII.
// Lower-casing never makes an ASCII word of a text of another length, so the length comes first.
bool tagIs(const QString& tag, QLatin1StringView lower) {
  const QStringView trimmed = platform::trimWs(QStringView(tag));
  if (trimmed.size() != lower.size()) return false;
  const bool ascii = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (!ascii) return trimmed.toString().toLower() == lower;
  return trimmed.compare(lower, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool NodeInfo::isDomesticOnly() const {
  for (const QString& tag : tags) {
    if (tagIs(tag, QLatin1StringView("domestic")) || tagIs(tag, QLatin1StringView("china-mainland"))) return true;
  }
  return false;
}

QString NodeInfo::lineGroup() const {
  return isDomesticOnly() ? QStringLiteral("domestic") : QStringLiteral("international");
}

}  // namespace brisvale
