#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

#include "platform/core/json.h"

namespace brisvale {

// One provisioned dedicated line of the user (element of "instances").
struct DedicatedInstance {
  QString regionScope;
  QString dedicatedType;
  QString status;
  QString expiresAtDisplay = QStringLiteral("—");  // shown verbatim

  // Texts are the text form of any value present, untrimmed; null or absent gives the
  // defaults above.
  static DedicatedInstance fromJson(const platform::Json& object);

  // The integer rule of the store records: an integer unchanged, another number truncated
  // toward zero, a decimal text parsed; anything else, and anything outside 64 bits, absent.
  static std::optional<qint64> asInt(const platform::Json* value);

  bool isActive() const;        // status exactly "active"
  bool isProvisioning() const;  // status exactly "provisioning" or "pending"

  bool operator==(const DedicatedInstance&) const = default;
};

// The integer at `key` of a store record by DedicatedInstance::asInt; absent gives 0.
qint64 dedicatedStoreInt(const platform::Json& map, std::string_view key);

struct DedicatedInstancesParser final {
  // The object elements of "instances", in order; missing or not a list gives none.
  static QList<DedicatedInstance> parseList(const platform::Json& body);
};

}  // namespace brisvale
