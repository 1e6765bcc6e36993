#include "models/dedicated_instance.h"

#include "models/account_json.h"
#include "platform/core/lenient.h"

namespace brisvale {

using platform::Json;
namespace aj = account_json;

DedicatedInstance DedicatedInstance::fromJson(const Json& object) {
  const Json& map = aj::asMap(object);
  DedicatedInstance instance;
  instance.regionScope = aj::textOr(map, "region_scope", {});
  instance.dedicatedType = aj::textOr(map, "dedicated_type", {});
  instance.status = aj::textOr(map, "status", {});
  instance.expiresAtDisplay = aj::textOr(map, "expires_at_display", QStringLiteral("—"));
  return instance;
}

std::optional<qint64> DedicatedInstance::asInt(const Json* value) {
  return platform::readIntTruncatingFraction(value);
}

qint64 dedicatedStoreInt(const Json& map, std::string_view key) {
  return DedicatedInstance::asInt(platform::field(map, key)).value_or(0);
}

bool DedicatedInstance::isActive() const { return status == QStringLiteral("active"); }

bool DedicatedInstance::isProvisioning() const {
  return status == QStringLiteral("provisioning") || status == QStringLiteral("pending");
}

QList<DedicatedInstance> DedicatedInstancesParser::parseList(const Json& body) {
  QList<DedicatedInstance> instances;
  for (const Json& element : platform::readObjectList(platform::field(aj::asMap(body), "instances"))) {
    instances.append(DedicatedInstance::fromJson(element));
  }
  return instances;
}

}  // namespace brisvale
