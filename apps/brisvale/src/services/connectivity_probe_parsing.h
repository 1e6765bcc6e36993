#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

#include "models/connectivity_probe_failure_kind.h"
#include "platform/core/json.h"

namespace platform {
class TransportError;
}

// Readers of what the probe's outside services answer.
namespace brisvale {

// The exit address in an IP-echo body: the trimmed body's JSON "ip" (its text form) when the
// body is an object with a non-null "ip", else its first whitespace-separated token. An absent,
// empty or blank body gives none.
std::optional<QString> cleanExitIp(const std::optional<QString>& body);

// The exit address as a geo-IP path segment: only an IPv4 or IPv6 literal (no zone) qualifies,
// written in canonical form and percent-encoded; anything else gives none and no geo request.
std::optional<QString> exitAddressPathSegment(const QString& exitIp);

// The text of a body that must be valid UTF-8; none when it is not.
std::optional<QString> decodeStrictUtf8(const QByteArray& bytes);

// The kind of a failed probe request and the form of its log line (" socket: ", " timeout: " or
// " err: "). `deadlineHit`: the probe gave the request up because it ran too long.
std::pair<ConnectivityProbeFailureKind, QString> probeFailureOf(const platform::TransportError& error,
                                                                bool deadlineHit);

// Place and network of an exit address.
struct ProbeGeo {
  std::optional<QString> country;
  std::optional<QString> region;
  std::optional<QString> city;
  std::optional<QString> asn;
  std::optional<QString> isp;
  std::optional<QString> source;
  bool failed = false;

  // City, region or country is not blank.
  bool hasDisplay() const;
  static ProbeGeo failure() {
    ProbeGeo geo;
    geo.failed = true;
    return geo;
  }
  bool operator==(const ProbeGeo&) const = default;
};

// The first service: "country", "region" or "province", "city", "asn" (untrimmed), "isp" or
// "organization".
ProbeGeo parseFirstGeo(const platform::Json& answer, const QString& source);
// The second service: failed unless "success" is true; "country", "region", "city", and from a
// "connection" object "asn" (untrimmed) and "isp" or "org".
ProbeGeo parseSecondGeo(const platform::Json& answer, const QString& source);

}  // namespace brisvale
