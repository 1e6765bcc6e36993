#include "models/dedicated_instance.h"

#include <cmath>
#include <limits>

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
  if (value == nullptr) return std::nullopt;
  if (value->is_number_integer() || value->is_number_unsigned()) return platform::readInt(value);
  if (value->is_number_float()) {
    const double truncated = std::trunc(value->get<double>());
    constexpr double kLimit = 9223372036854775807.0;
    if (!std::isfinite(truncated) || truncated >= kLimit || truncated < -kLimit) return std::nullopt;
    return static_cast<qint64>(truncated);
  }
  if (value->is_string()) return platform::readInt(value);
  return std::nullopt;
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
