/*
 * Writes a tunnel configuration as JSON, with or without its secret keys. Both public methods go
 * through one writer, so a field added there appears in both forms unless it is put behind the
 * secrets test.
 */
#include "models/vpn_profile.h"

#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
using platform::jsonText;

namespace {

enum class Keys { all, withoutSecrets };

// One writer for both forms, so the secret-free form never holds the keys, not even briefly.
Json write(const VpnProfile& p, Keys keys) {
  const bool secrets = keys == Keys::all;
  Json json = Json::object();
  json["version"] = jsonText(p.version);
  json["device_id"] = jsonText(p.deviceId);
  json["node_id"] = jsonText(p.nodeId);
  json["address"] = jsonText(p.address);
  json["dns"] = platform::jsonTextList(p.dns);
  json["allowed_ips"] = platform::jsonTextList(p.allowedIps);
  // Joined as they are: host "host" and port 443 give "host:443". The host gets no brackets here.
  json["endpoint"] = jsonText(p.endpointHost + u':' + QString::number(p.endpointPort));
  json["server_public_key"] = jsonText(p.serverPublicKey);
  if (secrets) json["client_private_key"] = jsonText(p.clientPrivateKey);
  json["client_public_key"] = jsonText(p.clientPublicKey);
  json["persistent_keepalive"] = p.persistentKeepalive;
  json["display_name"] = jsonText(p.displayName);
  // Written even when absent, so the key set stays the same for every profile.
  json["mtu"] = p.mtu ? Json(*p.mtu) : Json(nullptr);
  if (secrets) json["pre_shared_key"] = jsonText(p.preSharedKey);
  json["routing_mode"] = jsonText(p.routingMode);
  json["expiry_at"] = jsonText(p.expiryAt);
  // Keeps three cases apart: true, false, and null for not stated.
  json["dedicated_ip"] = p.dedicatedIp ? Json(*p.dedicatedIp) : Json(nullptr);
  json["line_type"] = jsonText(p.lineType);
  return json;
}

}  // namespace

platform::Json VpnProfile::toJson() const { return write(*this, Keys::all); }

platform::Json VpnProfile::toJsonWithoutSecrets() const { return write(*this, Keys::withoutSecrets); }

}  // namespace brisvale
