/*
 * Shapes a VPN profile into the JSON map used by the connect call and checks a request for keys
 * that name a configuration file. connectRequest() wraps the transport map in an envelope, and
 * containsForbiddenPathKeys() looks at that envelope and at the profile inside it.
 */
#include "services/windows/windows_vpn_ipc_protocol.h"

#include <array>
#include <string_view>

#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
using platform::jsonText;

namespace {

// Compared exactly, case included, so a differently spelled variant needs its own entry.
constexpr std::array<std::string_view, 5> kForbiddenKeys{"config_path", "wg_quick_config", "wgQuickConfig", "conf_path",
                                                         "active_conf"};

// Looks at the direct keys only and never at values; anything but an object has no keys and
// passes.
bool hasForbiddenKey(const Json& object) {
  if (!object.is_object()) return false;
  for (const auto& item : object.items()) {
    for (std::string_view forbidden : kForbiddenKeys) {
      if (item.key() == forbidden) return true;
    }
  }
  return false;
}

}  // namespace

Json WindowsVpnIpcProtocol::profileToTransportMap(const VpnProfile& profile) {
  Json map = Json::object();
  map["node_id"] = jsonText(profile.nodeId);
  map["device_id"] = jsonText(profile.deviceId);
  map["address_cidr"] = jsonText(profile.address);
  map["dns"] = platform::jsonTextList(profile.dns);
  map["allowed_ips"] = platform::jsonTextList(profile.allowedIps);
  map["endpoint_host"] = jsonText(profile.endpointHost);
  map["endpoint_port"] = profile.endpointPort;
  map["server_public_key"] = jsonText(profile.serverPublicKey);
  map["client_private_key"] = jsonText(profile.clientPrivateKey);
  if (profile.clientPublicKey) map["client_public_key"] = jsonText(*profile.clientPublicKey);
  map["persistent_keepalive"] = profile.persistentKeepalive;
  if (profile.displayName) map["display_name"] = jsonText(*profile.displayName);
  if (profile.mtu) map["mtu"] = *profile.mtu;
  // A pre-shared key of blanks only is left out just like an absent one; any other is passed on as
  // it stands, without trimming.
  if (profile.preSharedKey && !platform::isBlank(*profile.preSharedKey)) {
    map["pre_shared_key"] = jsonText(*profile.preSharedKey);
  }
  if (profile.routingMode) map["routing_mode"] = jsonText(*profile.routingMode);
  return map;
}

Json WindowsVpnIpcProtocol::connectRequest(const VpnProfile& profile, const QString& nonce) {
  Json request = Json::object();
  request["v"] = 1;
  request["op"] = "connect";
  request["session_nonce"] = jsonText(nonce);
  request["profile"] = profileToTransportMap(profile);
  return request;
}

bool WindowsVpnIpcProtocol::containsForbiddenPathKeys(const Json& request) {
  if (hasForbiddenKey(request)) return true;
  const auto profile = request.is_object() ? request.find("profile") : request.end();
  // The order of the tests matters: the iterator is dereferenced only once the request is known to
  // be an object that has a profile. Objects nested deeper than the profile are not searched.
  return request.is_object() && profile != request.end() && hasForbiddenKey(*profile);
}

}  // namespace brisvale
