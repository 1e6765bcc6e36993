/*
 * Turns raw answers and transport errors into the values the probe works with. Body bytes become
 * text through decodeStrictUtf8(), the echo text becomes an exit address, and that address must
 * pass exitAddressPathSegment() before it can enter a geo URL. The two geo parsers then map
 * differently shaped JSON onto one ProbeGeo. Unusable input comes back as an empty optional or a
 * failed ProbeGeo.
 */
#include "services/connectivity_probe_parsing.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QStringDecoder>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "platform/http/http_request.h"
#include "platform/http/transport_error.h"

namespace brisvale {

namespace {

using platform::Json;

// A text value, trimmed; blank counts as absent.
std::optional<QString> trimmedText(const Json& object, std::string_view key) {
  const auto text = platform::readText(platform::field(object, key));
  if (!text) return std::nullopt;
  QString trimmed = platform::trimWs(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// A blank value under the first key counts as absent too, so {"region": " ", "province": "X"}
// gives "X".
std::optional<QString> firstTrimmedText(const Json& object, std::string_view key, std::string_view fallback) {
  auto value = trimmedText(object, key);
  return value ? value : trimmedText(object, fallback);
}

// A text value as it stands (not trimmed); blank counts as absent.
std::optional<QString> untrimmedText(const Json& object, std::string_view key) {
  auto text = platform::readText(platform::field(object, key));
  if (!text || platform::isBlank(*text)) return std::nullopt;
  return text;
}

bool notBlank(const std::optional<QString>& text) { return text && !platform::isBlank(*text); }

}  // namespace

std::optional<QString> cleanExitIp(const std::optional<QString>& body) {
  if (!body) return std::nullopt;
  const QString trimmed = platform::trimWs(*body);
  if (trimmed.isEmpty()) return std::nullopt;
  // JSON is tried first, because splitting at whitespace would cut an object apart. A plain-text
  // body is no JSON object and falls through to the token split.
  if (const auto json = platform::tryParseJson(platform::toUtf8(trimmed)); json && json->is_object()) {
    if (const Json* ip = platform::field(*json, "ip")) {
      QString text = platform::textForm(*ip);
      // An "ip" with empty text ends the search here; the token split is not tried on an object
      // that has the key.
      if (text.isEmpty()) return std::nullopt;
      return text;
    }
  }
  qsizetype end = 0;
  while (end < trimmed.size() && !platform::isWs(trimmed.at(end).unicode())) ++end;
  return trimmed.left(end);
}

std::optional<QString> exitAddressPathSegment(const QString& exitIp) {
  const QString trimmed = platform::trimWs(exitIp);
  QHostAddress address;
  // setAddress() refuses host names, so a name in the echo body cannot become part of a geo URL.
  if (trimmed.isEmpty() || !address.setAddress(trimmed) || !address.scopeId().isEmpty()) return std::nullopt;
  const auto protocol = address.protocol();
  if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol) return std::nullopt;
  // The parsed address is written out again instead of passing the input through, so different
  // spellings of one address give the same segment.
  return platform::percentEncodePathSegment(address.toString());
}

std::optional<QString> decodeStrictUtf8(const QByteArray& bytes) {
  // Stateless makes a multi-byte sequence cut off at the end an error. Without it the decoder
  // would hold the partial bytes for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() returns a lazy proxy, and the conversion to QString does the decoding. With auto
  // here, hasError() would be asked before any byte was read.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

std::pair<ConnectivityProbeFailureKind, QString> probeFailureOf(const platform::TransportError& error,
                                                                bool deadlineHit) {
  using Kind = ConnectivityProbeFailureKind;
  using TK = platform::TransportErrorKind;
  switch (error.kind()) {
    case TK::connectionTimeout:
    case TK::sendTimeout:
    case TK::receiveTimeout:
      return {Kind::timeout, QStringLiteral(" timeout: ")};
    case TK::cancelled:
      // The deadline closes the client under a running request, so a cancellation after it means
      // the request ran too long. Any other cancellation ends as unknown.
      if (deadlineHit) return {Kind::timeout, QStringLiteral(" timeout: ")};
      break;
    case TK::connectionError: {
      // Lower-cased because the search words below are lower case. The text search catches lookup
      // failures that carry another network error code.
      const QString text = (error.message() + u' ' + error.underlying()).toLower();
      if (error.networkError() == QNetworkReply::HostNotFoundError || text.contains(u"resolver") ||
          text.contains(u"failed host lookup")) {
        return {Kind::dns, QStringLiteral(" socket: ")};
      }
      return {Kind::externalUnreachable, QStringLiteral(" socket: ")};
    }
    case TK::badCertificate:
    case TK::badResponse:
    case TK::bodyTooLarge:
    case TK::unknown:
      break;
  }
  return {Kind::unknown, QStringLiteral(" err: ")};
}

// Network data alone does not count: an answer with just "asn" and "isp" gives false, and
// lookupExitGeo() goes on to the next service.
bool ProbeGeo::hasDisplay() const { return notBlank(city) || notBlank(region) || notBlank(country); }

// Does not set failed, even when no key is found; the caller has to ask hasDisplay().
ProbeGeo parseFirstGeo(const platform::Json& answer, const QString& source) {
  ProbeGeo geo;
  geo.country = trimmedText(answer, "country");
  geo.region = firstTrimmedText(answer, "region", "province");
  geo.city = trimmedText(answer, "city");
  geo.asn = untrimmedText(answer, "asn");
  geo.isp = firstTrimmedText(answer, "isp", "organization");
  geo.source = source;
  return geo;
}

ProbeGeo parseSecondGeo(const platform::Json& answer, const QString& source) {
  if (!platform::readFlag(platform::field(answer, "success"))) return ProbeGeo::failure();
  ProbeGeo geo;
  geo.country = trimmedText(answer, "country");
  geo.region = trimmedText(answer, "region");
  geo.city = trimmedText(answer, "city");
  // Without a "connection" object the network fields stay absent, but the place is still usable.
  if (const Json* connection = platform::field(answer, "connection"); connection && connection->is_object()) {
    geo.asn = untrimmedText(*connection, "asn");
    geo.isp = firstTrimmedText(*connection, "isp", "org");
  }
  geo.source = source;
  return geo;
}

}  // namespace brisvale
