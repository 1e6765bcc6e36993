/*
 * Checks a backend profile answer and copies it into a VpnProfile, or throws at the first value
 * that fails. fromResponse trims the required texts, tests them in a fixed order, filters the two
 * lists and splits the endpoint, and only then fills the profile, so a caller gets a complete one
 * or an exception. The empty check and the endpoint parser throw by themselves, while the address
 * test returns false and leaves the throw to fromResponse.
 */
#include "mappers/profile_mapper.h"

#include "config/build_settings.h"
#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::trimWs;

// QChar::isDigit would also accept the decimal digits of other scripts, such as full-width ones.
bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Whole text against ^\d{1,3}(\.\d{1,3}){3}/\d{1,2}$; the numbers' ranges are not tested.
bool isAddressWithPrefix(QStringView text) {
  qsizetype pos = 0;
  // Takes up to max digits from pos, then refuses a further digit: "1234" stops after 123, sees
  // the 4 and fails instead of matching in part.
  auto digits = [&](int min, int max) {
    int count = 0;
    while (pos < text.size() && count < max && isAsciiDigit(text[pos])) {
      ++pos;
      ++count;
    }
    return count >= min && (pos >= text.size() || !isAsciiDigit(text[pos]));
  };
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      if (pos >= text.size() || text[pos] != u'.') return false;
      ++pos;
    }
    if (!digits(1, 3)) return false;
  }
  if (pos >= text.size() || text[pos] != u'/') return false;
  ++pos;
  return digits(1, 2) && pos == text.size();
}

// Drops blank entries only; those kept stay in order and untrimmed.
QStringList nonBlank(const QStringList& entries) {
  QStringList kept;
  for (const QString& entry : entries) {
    if (!platform::isBlank(entry)) kept.append(entry);
  }
  return kept;
}

struct Endpoint {
  QString host;
  int port = 0;
};

// The last colon separates the port, so "[::1]:51820" gives the host "[::1]", brackets included,
// and the port 51820. No colon, or one at either end, is refused.
Endpoint parseEndpoint(const QString& endpoint) {
  const qsizetype colon = endpoint.lastIndexOf(u':');
  if (colon <= 0 || colon >= endpoint.size() - 1) {
    throw ProfileMapperException(QStringLiteral("endpoint 需为 host:port，实际: ") + endpoint);
  }
  const QString host = trimWs(endpoint.left(colon));
  if (host.isEmpty()) throw ProfileMapperException(QStringLiteral("endpoint host 为空"));
  const QString portText = trimWs(endpoint.mid(colon + 1));
  bool digitsOnly = !portText.isEmpty();
  for (QChar c : portText) digitsOnly = digitsOnly && isAsciiDigit(c);
  // At most nine digits are converted, so the number cannot overflow; a longer or non-numeric text
  // becomes 0 and fails the range test that follows.
  const qint64 port = digitsOnly && portText.size() <= 9 ? portText.toLongLong() : 0;
  if (port < 1 || port > 65535) throw ProfileMapperException(QStringLiteral("endpoint port 非法: ") + portText);
  return {host, static_cast<int>(port)};
}

void requireNonEmpty(const QString& trimmed, const char* message) {
  if (trimmed.isEmpty()) throw ProfileMapperException(QString::fromUtf8(message));
}

}  // namespace

// message_ is declared before what_, so it is already set when toText() reads it. what_ owns the
// UTF-8 bytes, which lets what() return a pointer that lasts as long as the exception.
ProfileMapperException::ProfileMapperException(QString message)
    : message_(std::move(message)), what_(toText().toStdString()) {}

QString ProfileMapperException::toText() const { return QStringLiteral("ProfileMapperException: ") + message_; }

QString ProfileMapper::defaultDns() { return BuildSettings::text(BuildSettings::defaultDns); }

VpnProfile ProfileMapper::fromResponse(const ProfileResponse& response) {
  const QString deviceId = trimWs(response.deviceId);
  const QString nodeId = trimWs(response.nodeId);
  const QString serverPublicKey = trimWs(response.serverPublicKey);
  const QString clientPrivateKey = trimWs(response.clientPrivateKey);
  const QString endpoint = trimWs(response.endpoint);
  const QString address = trimWs(response.address);
  requireNonEmpty(deviceId, "deviceId 为空");
  requireNonEmpty(nodeId, "nodeId 为空");
  requireNonEmpty(serverPublicKey, "server_public_key 为空");
  requireNonEmpty(clientPrivateKey, "client_private_key 为空");
  requireNonEmpty(endpoint, "endpoint 为空");
  requireNonEmpty(address, "address 为空");
  if (!isAddressWithPrefix(address)) {
    throw ProfileMapperException(QStringLiteral("address 格式非法（需类似 10.66.66.20/32）: ") + address);
  }
  QStringList dns = nonBlank(response.dns);
  if (dns.isEmpty()) dns = {defaultDns()};
  const QStringList allowedIps = nonBlank(response.allowedIps);
  if (allowedIps.isEmpty()) throw ProfileMapperException(QStringLiteral("allowed_ips 至少一项"));
  const Endpoint parsed = parseEndpoint(endpoint);

  VpnProfile profile;
  profile.version = response.version;
  profile.deviceId = deviceId;
  profile.nodeId = nodeId;
  profile.address = address;
  profile.dns = dns;
  profile.allowedIps = allowedIps;
  profile.endpointHost = parsed.host;
  profile.endpointPort = parsed.port;
  profile.serverPublicKey = serverPublicKey;
  profile.clientPrivateKey = clientPrivateKey;
  if (response.clientPublicKey) profile.clientPublicKey = trimWs(*response.clientPublicKey);
  // Only an absent value becomes 25; an explicit 0 is kept.
  profile.persistentKeepalive = response.persistentKeepalive.value_or(25);
  profile.displayName = response.name;
  profile.mtu = response.mtu;
  profile.preSharedKey = response.preSharedKey;
  profile.routingMode = response.routingMode;
  profile.expiryAt = response.expiryAt;
  profile.dedicatedIp = response.dedicatedIp;
  profile.lineType = response.lineType;
  return profile;
}

}  // namespace brisvale
