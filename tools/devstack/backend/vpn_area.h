#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

#include "platform/core/json.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {

// The VPN endpoints of the simulated backend:
//   GET  /api/nodes?api_version=2   the version-2 line list ("nodes_v2")
//   GET  /api/nodes                 the legacy node list, made from the same lines ("nodes_legacy")
//   POST /api/profile               a tunnel profile for {"device_id", "node_id", "name"} ("profile")
// The line lists need no credential; the profile needs an accepted bearer credential (401
// "err_auth_required" without one, "err_invalid_token" with another), a known node (404
// "err_node_not_found") that is selectable (403 "err_node_not_allowed").
class VpnArea final : public BackendArea {
 public:
  static constexpr const char* kNodesV2 = "nodes_v2";
  static constexpr const char* kNodesLegacy = "nodes_legacy";
  static constexpr const char* kProfile = "profile";

  // Starts with sampleLines().
  VpnArea();

  // The lines of the version-2 list: a JSON array of line objects.
  void setLines(platform::Json lines);
  const platform::Json& lines() const { return lines_; }
  // Replaces the whole answer body of a list (malformed forms); absent: built from the lines.
  void setNodesV2Body(std::optional<platform::Json> body);
  // The same, served as these prepared bytes (no tree copied or dumped per request); absent:
  // back to the body above.
  void setNodesV2Bytes(std::optional<QByteArray> bytes);
  void setLegacyBody(std::optional<platform::Json> body);
  // Merged into every profile answer as a JSON merge patch (a null member removes one).
  void setProfilePatch(platform::Json patch);

  // The answers as they are served now.
  platform::Json nodesV2Body() const;
  platform::Json legacyBody() const;
  // The profile answer for a device and node (keys per device, kept between requests); absent
  // for an unknown node.
  std::optional<platform::Json> profileAnswer(const QString& deviceId, const QString& nodeId, const QString& name);
  // Profiles served per device.
  int profilesServed(const QString& deviceId) const;

  void install(BackendRoutes& routes, BackendState& state) override;

 private:
  struct Device {
    int hostNumber = 0;  // the device's tunnel address 10.66.<n / 250>.<n % 250 + 2>
    QString clientPrivateKey;
    QString clientPublicKey;
    QString preSharedKey;
    int profiles = 0;
  };

  TestResponse serveProfile(const RecordedRequest& request, const BackendState& state);
  const platform::Json* findCandidate(const QString& nodeId, const platform::Json** line) const;

  platform::Json lines_;
  std::optional<platform::Json> v2Body_;
  std::optional<QByteArray> v2Bytes_;
  std::optional<platform::Json> legacyBody_;
  platform::Json profilePatch_ = platform::Json::object();
  QHash<QString, Device> devices_;
};

// The sample network: Hong Kong (two entry points, recommended), Tokyo, Los Angeles, Shanghai and
// Shenzhen (domestic, two entry points each), a testing line with a warning and a line under
// maintenance.
platform::Json sampleLines();
// A version-2 line list answer of `lineCount` lines with `entryPoints` entry points each.
platform::Json generatedLinesAnswer(int lineCount, int entryPoints);

}  // namespace devstack
