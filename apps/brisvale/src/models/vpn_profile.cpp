#include "models/vpn_profile.h"

#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
using platform::jsonText;

platform::Json VpnProfile::toJson() const {
  Json json = Json::object();
  json["version"] = jsonText(version);
  json["device_id"] = jsonText(deviceId);
  json["node_id"] = jsonText(nodeId);
  json["address"] = jsonText(address);
  json["dns"] = platform::jsonTextList(dns);
  json["allowed_ips"] = platform::jsonTextList(allowedIps);
  json["endpoint"] = jsonText(endpointHost + u':' + QString::number(endpointPort));
  json["server_public_key"] = jsonText(serverPublicKey);
  json["client_private_key"] = jsonText(clientPrivateKey);
  json["client_public_key"] = jsonText(clientPublicKey);
  json["persistent_keepalive"] = persistentKeepalive;
  json["display_name"] = jsonText(displayName);
  json["mtu"] = mtu ? Json(*mtu) : Json(nullptr);
  json["pre_shared_key"] = jsonText(preSharedKey);
  json["routing_mode"] = jsonText(routingMode);
  json["expiry_at"] = jsonText(expiryAt);
  json["dedicated_ip"] = dedicatedIp ? Json(*dedicatedIp) : Json(nullptr);
  json["line_type"] = jsonText(lineType);
  return json;
}

}  // namespace brisvale
