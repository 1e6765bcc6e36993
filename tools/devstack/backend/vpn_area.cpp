/*
 * Serves the node lists and tunnel profiles of the simulated backend out of one JSON list of
 * lines. Both lists are built anew for each request, unless a replacement body or prepared bytes
 * have been set, so changed lines show in the next answer. A profile request is checked by
 * serveProfile() and then filled in by profileAnswer(), which finds or creates the device's keys.
 * Those devices stay for the life of the area, even when the lines are replaced. The lists and the
 * profile derive port and server key with the same helpers, so they agree about a node.
 */
#include "tools/devstack/backend/vpn_area.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "tools/devstack/backend/answer_json.h"
#include "tools/devstack/backend/backend_faults.h"

namespace devstack {
namespace {

using platform::Json;

constexpr int kDefaultWgPort = 51820;

// A made-up WireGuard-style key: 32 bytes in base64.
QString randomKey() {
  QByteArray bytes(32, Qt::Uninitialized);
  // The count is in 32-bit words: 32 / 4 = 8 fill the whole buffer. The size must stay a multiple
  // of four, or the last bytes would be left uninitialised.
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  return QString::fromLatin1(bytes.toBase64());
}

// A node's server key, the same on every run.
QString serverKeyOf(const QString& nodeId) {
  // Derived from the node id alone, so the legacy list and the profile give the same key with
  // nothing stored. A SHA-256 digest has the 32 bytes a WireGuard key needs.
  return QString::fromLatin1(
      QCryptographicHash::hash("devstack-server-" + nodeId.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

// Takes the first dotted group of four numbers anywhere in the label, so text around it does no
// harm; a label with only a host name gives nothing.
std::optional<QString> ipv4In(const QString& label) {
  static const QRegularExpression pattern(QStringLiteral(R"((\d{1,3}(?:\.\d{1,3}){3}))"));
  const QRegularExpressionMatch match = pattern.match(label);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

// Needs a colon followed by at least two digits: "hk:443" gives 443, while "hk:5" and "hk" give
// nothing and the caller falls back to the default port.
std::optional<int> portIn(const QString& label) {
  static const QRegularExpression pattern(QStringLiteral(R"(:(\d{2,5}))"));
  const QRegularExpressionMatch match = pattern.match(label);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

// A candidate is selectable unless it says otherwise: a missing or non-boolean "selectable" counts
// as yes. The legacy list and serveProfile() both ask here, so a node listed as under maintenance
// is also one whose profile is refused.
bool isSelectable(const Json& candidate) {
  const auto selectable = candidate.find("selectable");
  if (selectable != candidate.end() && selectable->is_boolean() && !selectable->get<bool>()) return false;
  const QString status = textOf(candidate, "status");
  return status != u"maintenance" && status != u"deprecated" && status != u"failed";
}

// Flattens one candidate and its line into a single node. Country and region come from the
// candidate if it has them, else from the line; tags and notice are the line's. Both values must
// be objects, since value() throws on other kinds.
Json legacyNode(const Json& line, const Json& candidate) {
  const QString nodeId = textOf(candidate, "node_id");
  const QString label = textOf(candidate, "endpoint_label");
  Json node = Json::object();
  node["id"] = platform::toUtf8(nodeId);
  node["name"] = candidate.value("name", Json(""));
  node["country"] = candidate.value("country", line.value("country", Json("")));
  node["region"] = candidate.value("region", line.value("region", Json("")));
  node["tags"] = line.value("tags", Json::array());
  node["client_notice"] = line.value("client_notice", Json(""));
  node["endpoint_ip"] = platform::toUtf8(ipv4In(label).value_or(QString()));
  node["wg_port"] = portIn(label).value_or(kDefaultWgPort);
  node["wg_server_public_key"] = platform::toUtf8(serverKeyOf(nodeId));
  // Anything but a boolean becomes false, so the member keeps its type even when the lines are
  // malformed.
  node["is_recommended"] = candidate.value("recommended", Json(false)).is_boolean()
                               ? candidate.value("recommended", Json(false))
                               : Json(false);
  node["is_maintenance"] = !isSelectable(candidate);
  return node;
}

// Reads "dns" and "allowed_ips" from a const object, so both must already be set. Passing the
// texts to one arg() call fills the places in a single pass, so a "%1" inside a value is left
// alone.
QString wgQuickConfig(const Json& profile) {
  QString text;
  text += QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = %2\nDNS = %3\n")
              .arg(textOf(profile, "client_private_key"), textOf(profile, "address"),
                   platform::readTextList(profile["dns"]).join(QStringLiteral(", ")));
  text +=
      QStringLiteral("\n[Peer]\nPublicKey = %1\nPresharedKey = %2\nAllowedIPs = %3\nEndpoint = %4\n")
          .arg(textOf(profile, "server_public_key"), textOf(profile, "pre_shared_key"),
               platform::readTextList(profile["allowed_ips"]).join(QStringLiteral(", ")), textOf(profile, "endpoint"));
  return text;
}

}  // namespace

VpnArea::VpnArea() : lines_(sampleLines()) {}

void VpnArea::setLines(Json lines) { lines_ = std::move(lines); }

void VpnArea::setNodesV2Body(std::optional<Json> body) { v2Body_ = std::move(body); }

void VpnArea::setNodesV2Bytes(std::optional<QByteArray> bytes) { v2Bytes_ = std::move(bytes); }

void VpnArea::setLegacyBody(std::optional<Json> body) { legacyBody_ = std::move(body); }

void VpnArea::setProfilePatch(Json patch) { profilePatch_ = std::move(patch); }

Json VpnArea::nodesV2Body() const {
  if (v2Body_) return *v2Body_;
  Json body = Json::object();
  body["api_version"] = 2;
  body["generated_at"] = platform::toUtf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  body["lines"] = lines_;
  return body;
}

Json VpnArea::legacyBody() const {
  if (legacyBody_) return *legacyBody_;
  Json nodes = Json::array();
  for (const Json& line : platform::readObjectList(lines_)) {
    for (const Json& candidate : platform::readObjectList(platform::field(line, "candidates"))) {
      // A node without an id could not be asked for, as a profile request with an empty node_id is
      // refused.
      if (textOf(candidate, "node_id").isEmpty()) continue;
      nodes.push_back(legacyNode(line, candidate));
    }
  }
  return nodes;
}

// Returns a pointer into lines_, valid only until the lines are replaced. The first match wins if
// an id occurs twice, and *line is written only on a match. Malformed lines and candidates are
// passed over.
const Json* VpnArea::findCandidate(const QString& nodeId, const Json** line) const {
  if (!lines_.is_array()) return nullptr;
  for (const Json& l : lines_) {
    const Json* candidates = platform::field(l, "candidates");
    if (candidates == nullptr || !candidates->is_array()) continue;
    for (const Json& candidate : *candidates) {
      if (candidate.is_object() && textOf(candidate, "node_id") == nodeId) {
        if (line != nullptr) *line = &l;
        return &candidate;
      }
    }
  }
  return nullptr;
}

std::optional<Json> VpnArea::profileAnswer(const QString& deviceId, const QString& nodeId, const QString& name) {
  const Json* line = nullptr;
  const Json* candidate = findCandidate(nodeId, &line);
  // Leaves before the device is looked up, so an unknown node neither creates a device nor uses up
  // a host number.
  if (candidate == nullptr) return std::nullopt;

  auto it = devices_.find(deviceId);
  const bool reused = it != devices_.end();
  if (!reused) {
    Device device;
    // The size before the insert is the next free number: 0 for the first device, 1 for the
    // second. Devices are not removed, so no number is given out twice.
    device.hostNumber = static_cast<int>(devices_.size());
    device.clientPrivateKey = randomKey();
    device.clientPublicKey = randomKey();
    device.preSharedKey = randomKey();
    it = devices_.insert(deviceId, device);
  }
  ++it->profiles;

  const QString label = textOf(*candidate, "endpoint_label");
  const std::optional<QString> host = ipv4In(label);
  // A label without an IPv4 address gives a name under .invalid, a domain reserved so that it
  // never resolves.
  const QString endpoint = QStringLiteral("%1:%2")
                               .arg(host.value_or(nodeId + QStringLiteral(".devstack.invalid")))
                               .arg(portIn(label).value_or(kDefaultWgPort));
  const int n = it->hostNumber;
  Json profile = Json::object();
  profile["version"] = "1";
  profile["device_id"] = platform::toUtf8(deviceId);
  profile["node_id"] = platform::toUtf8(nodeId);
  profile["name"] = platform::toUtf8(name);
  profile["address"] = platform::toUtf8(QStringLiteral("10.66.%1.%2/32").arg(n / 250).arg(n % 250 + 2));
  profile["dns"] = Json::array({"10.66.0.1"});
  profile["allowed_ips"] = Json::array({"0.0.0.0/0"});
  profile["endpoint"] = platform::toUtf8(endpoint);
  profile["server_public_key"] = platform::toUtf8(serverKeyOf(nodeId));
  profile["client_private_key"] = platform::toUtf8(it->clientPrivateKey);
  profile["client_public_key"] = platform::toUtf8(it->clientPublicKey);
  profile["pre_shared_key"] = platform::toUtf8(it->preSharedKey);
  profile["persistent_keepalive"] = 25;
  profile["mtu"] = 1380;
  profile["routing_mode"] = "full";
  profile["line_type"] = line != nullptr ? line->value("line_type", Json("shared")) : Json("shared");
  profile["expiry_at"] = platform::toUtf8(QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODateWithMs));
  profile["dedicated_ip"] = false;
  profile["reused"] = reused;
  // Has to follow the members it reads and comes before the patch, so a patched endpoint changes
  // that member but not this text.
  profile["wg_quick"] = platform::toUtf8(wgQuickConfig(profile));
  // The default patch is an empty object, which changes nothing.
  profile.merge_patch(profilePatch_);
  return profile;
}

int VpnArea::profilesServed(const QString& deviceId) const {
  const auto it = devices_.find(deviceId);
  return it == devices_.end() ? 0 : it->profiles;
}

// The order of the checks decides which error a request with several faults gets: credential
// first, then body, node and availability. Only a request that passes them all reaches
// profileAnswer() and is counted.
TestResponse VpnArea::serveProfile(const RecordedRequest& request, const BackendState& state) {
  const std::optional<QString> token = BackendState::bearerToken(request);
  if (!token) return apiError(401, QStringLiteral("err_auth_required"), QStringLiteral("authentication required"));
  if (!state.isAccepted(*token)) return unauthorized();
  const std::optional<Json> body = request.json();
  // Trimming makes a blank id count as missing, and " d1 " the same device as "d1".
  const QString deviceId = body ? platform::trimWs(textOf(*body, "device_id")) : QString();
  const QString nodeId = body ? platform::trimWs(textOf(*body, "node_id")) : QString();
  if (deviceId.isEmpty() || nodeId.isEmpty()) {
    return apiError(400, QStringLiteral("err_invalid_request"), QStringLiteral("device_id and node_id are required"));
  }
  const Json* candidate = findCandidate(nodeId, nullptr);
  if (candidate == nullptr) return apiError(404, QStringLiteral("err_node_not_found"), QStringLiteral("unknown node"));
  if (!isSelectable(*candidate)) {
    return apiError(403, QStringLiteral("err_node_not_allowed"), QStringLiteral("node is not available"));
  }
  const QString name = body ? textOf(*body, "name") : QString();
  // The node was found above and the lines have not changed since, so the optional holds a value
  // here.
  return TestResponse::json(200, *profileAnswer(deviceId, nodeId, name));
}

// The handlers keep this area and the state by reference, so both must outlive the routes.
void VpnArea::install(BackendRoutes& routes, BackendState& state) {
  routes.add("GET", "/api/nodes?api_version=2", QString::fromLatin1(kNodesV2), [this](const RecordedRequest&) {
    // Prepared bytes win over a body set as JSON and are sent unparsed, so they may be malformed.
    if (v2Bytes_) return TestResponse::text(200, *v2Bytes_, "application/json");
    return TestResponse::json(200, nodesV2Body());
  });
  routes.add("GET", "/api/nodes", QString::fromLatin1(kNodesLegacy),
             [this](const RecordedRequest&) { return TestResponse::json(200, legacyBody()); });
  routes.add("POST", "/api/profile", QString::fromLatin1(kProfile),
             [this, &state](const RecordedRequest& request) { return serveProfile(request, state); });
}

}  // namespace devstack
