/*
 * Turns the store's dedicated-line JSON into value records and classifies their status, with
 * integer reading that the order and product records share.
 */
#include "models/dedicated_instance.h"

#include "platform/core/lenient.h"

namespace brisvale {

using platform::Json;

DedicatedInstance DedicatedInstance::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  DedicatedInstance instance;
  instance.regionScope = platform::readTextOr(map, "region_scope", {});
  instance.dedicatedType = platform::readTextOr(map, "dedicated_type", {});
  instance.status = platform::readTextOr(map, "status", {});
  // The dash is passed again as the fallback because this assignment overwrites the member's own
  // default.
  instance.expiresAtDisplay = platform::readTextOr(map, "expires_at_display", QStringLiteral("—"));
  return instance;
}

std::optional<qint64> DedicatedInstance::asInt(const Json* value) { return platform::readIntTruncatingFraction(value); }

qint64 dedicatedStoreInt(const Json& map, std::string_view key) {
  // An unreadable number and a real 0 look the same to callers; use asInt where the difference
  // matters.
  return DedicatedInstance::asInt(platform::field(map, key)).value_or(0);
}

bool DedicatedInstance::isActive() const { return status == QStringLiteral("active"); }

bool DedicatedInstance::isProvisioning() const {
  // The match is case-sensitive, so "Pending" counts as neither provisioning nor active.
  return status == QStringLiteral("provisioning") || status == QStringLiteral("pending");
}

QList<DedicatedInstance> DedicatedInstancesParser::parseList(const Json& body) {
  QList<DedicatedInstance> instances;
  for (const Json& element : platform::readObjectList(platform::field(platform::objectOrEmpty(body), "instances"))) {
    instances.append(DedicatedInstance::fromJson(element));
  }
  return instances;
}

}  // namespace brisvale
