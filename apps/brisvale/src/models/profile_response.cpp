/*
 * Reads the backend's tunnel profile from JSON into a ProfileResponse. Small helpers fix how each
 * kind of field is read: optional texts stay absent when nothing was read, required ones become
 * empty, and addresses and most keys are also trimmed. Reading is lenient except for two strict
 * booleans, which can reject the whole profile.
 */
#include "models/profile_response.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;

std::optional<QString> optionalText(const Json& json, std::initializer_list<std::string_view> keys) {
  return platform::readText(platform::field(json, keys));
}

QString text(const Json& json, std::initializer_list<std::string_view> keys) {
  // Absence turns into an empty text here, so fields read this way cannot tell a missing value
  // from an empty one.
  return optionalText(json, keys).value_or(QString());
}

QString trimmedText(const Json& json, std::initializer_list<std::string_view> keys) {
  return platform::trimWs(text(json, keys));
}

// An array gives each element's text form without empty ones; one value gives its trimmed text.
QStringList list(const Json& json, std::initializer_list<std::string_view> keys) {
  // With scalarAsSingle, a profile that sends one DNS server as a plain text instead of an array
  // still gives a one-element list.
  return platform::readTextList(platform::field(json, keys), platform::TextListRule{.scalarAsSingle = true});
}

}  // namespace

ProfileResponse ProfileResponse::fromJson(const Json& json) {
  ProfileResponse r;
  r.version = optionalText(json, {"version"});
  r.deviceId = text(json, {"device_id", "deviceId"});
  r.nodeId = text(json, {"node_id", "nodeId"});
  r.name = optionalText(json, {"name"});
  r.address = trimmedText(json, {"address"});
  r.dns = list(json, {"dns", "DNS"});
  r.allowedIps = list(json, {"allowed_ips", "allowedIps"});
  r.endpoint = trimmedText(json, {"endpoint"});
  r.serverPublicKey = trimmedText(json, {"server_public_key", "serverPublicKey"});
  r.clientPrivateKey = trimmedText(json, {"client_private_key", "clientPrivateKey"});
  r.clientPublicKey = optionalText(json, {"client_public_key", "clientPublicKey"});
  // Left absent when no integer can be read, so a missing keepalive differs from an explicit 0. No
  // range is checked here.
  r.persistentKeepalive = platform::readInt(platform::field(json, {"persistent_keepalive", "persistentKeepalive"}));
  r.mtu = platform::readInt(platform::field(json, {"mtu"}));
  r.preSharedKey = optionalText(json, {"pre_shared_key", "preSharedKey"});
  r.routingMode = optionalText(json, {"routing_mode"});
  r.expiryAt = optionalText(json, {"expiry_at"});
  // The last argument is a single fixed name, whichever of the two key spellings was present.
  r.dedicatedIp = platform::readStrictBool(platform::field(json, {"dedicated_ip", "dedicatedIp"}), "dedicated_ip");
  r.lineType = optionalText(json, {"line_type"});
  // The value is dropped on purpose: the call matters only because it throws on a wrong type.
  // Removing it would let a profile with a malformed "reused" through.
  platform::readStrictBool(platform::field(json, {"reused"}), "reused");
  return r;
}

}  // namespace brisvale
