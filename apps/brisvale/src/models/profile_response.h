#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// The tunnel profile as the backend answers it; checked by ProfileMapper.
struct ProfileResponse {
  std::optional<QString> version;
  QString deviceId;
  QString nodeId;
  std::optional<QString> name;
  QString address;
  QStringList dns;
  QStringList allowedIps;
  QString endpoint;
  QString serverPublicKey;
  QString clientPrivateKey;
  std::optional<QString> clientPublicKey;
  std::optional<qint64> persistentKeepalive;
  std::optional<qint64> mtu;
  std::optional<QString> preSharedKey;
  std::optional<QString> routingMode;
  std::optional<QString> expiryAt;
  std::optional<bool> dedicatedIp;
  std::optional<QString> lineType;

  // Throws platform::JsonTypeError when "dedicated_ip" or "reused" is neither a boolean nor null.
  static ProfileResponse fromJson(const platform::Json& json);

  bool operator==(const ProfileResponse&) const = default;
};

}  // namespace brisvale
