#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// The tunnel configuration handed to the platform backend. Made only by ProfileMapper.
struct VpnProfile {
  std::optional<QString> version;
  QString deviceId;
  QString nodeId;
  QString address;
  QStringList dns;
  QStringList allowedIps;
  QString endpointHost;
  int endpointPort = 0;
  QString serverPublicKey;
  QString clientPrivateKey;
  std::optional<QString> clientPublicKey;
  qint64 persistentKeepalive = 25;
  std::optional<QString> displayName;
  std::optional<qint64> mtu;
  std::optional<QString> preSharedKey;
  std::optional<QString> routingMode;
  std::optional<QString> expiryAt;
  std::optional<bool> dedicatedIp;
  std::optional<QString> lineType;

  // 18 keys in a fixed order; absent values are null; "endpoint" is host:port. Holds the
  // client's private and pre-shared keys: never log it.
  platform::Json toJson() const;
  // The same keys in the same order without "client_private_key" and "pre_shared_key".
  platform::Json toJsonWithoutSecrets() const;

  bool operator==(const VpnProfile&) const = default;
};

}  // namespace brisvale
