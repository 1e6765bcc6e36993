/*
 * Checks the pure functions behind the connectivity probe, without a server. They turn an echo
 * answer into an exit address, the address into a URL path segment, and two differently shaped
 * location answers into one common result. The last test sorts transport errors into the probe's
 * failure kinds and the label used in its detail lines.
 */
#include "services/connectivity_probe_parsing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/json.h"
#include "platform/http/transport_error.h"

namespace brisvale {
namespace {

using Kind = ConnectivityProbeFailureKind;
using platform::parseJson;

TEST(ProbeParsingTest, CleanExitIp) {
  struct Case {
    std::optional<QString> body;
    std::optional<QString> ip;
  };
  const std::vector<Case> cases = {
      {R"({"ip":"1.2.3.4"})", "1.2.3.4"},
      {R"( {"ip": 16909060} )", "16909060"},  // the value's text form
      {"1.2.3.4\n", "1.2.3.4"},
      {"a b", "a"},
      {"\t 5.6.7.8\u3000more", "5.6.7.8"},
      {"", std::nullopt},
      {"  \n", std::nullopt},
      {std::nullopt, std::nullopt},
      {R"({"ip":null})", R"({"ip":null})"},  // not an "ip" hit: the first token
      {R"({"ip":""})", std::nullopt},
      {R"(["1.2.3.4"])", R"(["1.2.3.4"])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanExitIp(c.body), c.ip) << c.body.value_or("<absent>").toStdString();
  }
}

TEST(ProbeParsingTest, OnlyAddressLiteralsBecomeGeoPathSegments) {
  struct Case {
    const char* exit;
    std::optional<QString> segment;
  };
  const std::vector<Case> cases = {
      {"203.0.113.9", "203.0.113.9"},       {" 203.0.113.9 ", "203.0.113.9"},
      {"2001:db8::1", "2001%3Adb8%3A%3A1"}, {"2001:DB8:0:0:0:0:0:1", "2001%3Adb8%3A%3A1"},  // canonical form
      {"fe80::1%eth0", std::nullopt},                                                       // zone ids are refused
      {"../admin", std::nullopt},           {"1.2.3.4/../../x", std::nullopt},
      {"1.2.3.4?q=1", std::nullopt},        {"example.com", std::nullopt},
      {"<!DOCTYPE", std::nullopt},          {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exitAddressPathSegment(QString::fromUtf8(c.exit)), c.segment) << c.exit;
  }
}

TEST(ProbeParsingTest, StrictUtf8) {
  EXPECT_EQ(decodeStrictUtf8("中国"), QStringLiteral("中国"));
  // \xc3 opens a two-byte sequence whose second byte is missing. The whole input is refused,
  // including the readable "ok".
  EXPECT_EQ(decodeStrictUtf8(QByteArray("ok\xc3")), std::nullopt);
  EXPECT_EQ(decodeStrictUtf8(QByteArray("\xed\xa0\x80")), std::nullopt);  // an encoded surrogate
  // Empty input is valid and gives an empty text, which is not the same as no value.
  EXPECT_EQ(decodeStrictUtf8(QByteArray()), QString());
}

TEST(ProbeParsingTest, FirstGeoParser) {
  // Blank and null fields count as absent, so the isp falls back to the organization and the city
  // stays empty. Country is trimmed.
  const auto geo = parseFirstGeo(parseJson(R"({"country": " Japan ", "region": "", "province": "Tokyo-to",
      "city": "  ", "asn": " 64500 ", "isp": null, "organization": "Example Net"})"),
                                 "one");
  EXPECT_EQ(geo.country, "Japan");
  EXPECT_EQ(geo.region, "Tokyo-to");  // a blank region falls back to the province
  EXPECT_FALSE(geo.city);
  EXPECT_EQ(geo.asn, " 64500 ");  // not trimmed
  EXPECT_EQ(geo.isp, "Example Net");
  EXPECT_EQ(geo.source, "one");
  EXPECT_FALSE(geo.failed);
  EXPECT_TRUE(geo.hasDisplay());

  // Network details alone are not enough to display; a number is still accepted as asn and turned
  // into text.
  const auto onlyNetwork = parseFirstGeo(parseJson(R"({"asn": 1, "isp": "x"})"), "one");
  EXPECT_FALSE(onlyNetwork.hasDisplay());
  EXPECT_EQ(onlyNetwork.asn, "1");
}

TEST(ProbeParsingTest, SecondGeoParser) {
  // Only the JSON value true counts as success: a missing field, the text "true" and the number 1
  // all mark the lookup as failed.
  for (const char* answer :
       {R"({"country": "DE"})", R"({"success": "true", "country": "DE"})", R"({"success": 1, "country": "DE"})"}) {
    EXPECT_TRUE(parseSecondGeo(parseJson(answer), "two").failed) << answer;
  }
  // The network details come from the nested connection object, where a blank isp gives way to
  // org.
  const auto geo = parseSecondGeo(parseJson(R"({"success": true, "city": " Berlin ",
      "connection": {"asn": 3320, "isp": " ", "org": "Example AG"}})"),
                                  "two");
  EXPECT_FALSE(geo.failed);
  EXPECT_EQ(geo.city, "Berlin");
  EXPECT_EQ(geo.asn, "3320");
  EXPECT_EQ(geo.isp, "Example AG");
  EXPECT_EQ(geo.source, "two");

  // A connection of the wrong type costs only the network details; the region is kept.
  const auto noConnection = parseSecondGeo(parseJson(R"({"success": true, "region": "BE", "connection": "x"})"), "two");
  EXPECT_FALSE(noConnection.asn);
  EXPECT_FALSE(noConnection.isp);
  EXPECT_TRUE(noConnection.hasDisplay());
}

TEST(ProbeParsingTest, TransportFailureKinds) {
  using TK = platform::TransportErrorKind;
  struct Case {
    TK kind;
    QNetworkReply::NetworkError networkError;
    const char* underlying;
    bool deadlineHit;
    Kind probeKind;
    const char* form;
  };
  // A lookup failure is known by its network error or, when that is unspecific, by words in the
  // underlying text, as in "Failed host lookup". A cancelled request depends on who ended it: with
  // the deadline hit it is a timeout, otherwise its kind is unknown.
  const std::vector<Case> cases = {
      {TK::connectionError, QNetworkReply::HostNotFoundError, "Host x not found", false, Kind::dns, " socket: "},
      {TK::connectionError, QNetworkReply::UnknownNetworkError, "resolver failed", false, Kind::dns, " socket: "},
      {TK::connectionError, QNetworkReply::UnknownNetworkError, "Failed host lookup", false, Kind::dns, " socket: "},
      {TK::connectionError, QNetworkReply::ConnectionRefusedError, "Connection refused", false,
       Kind::externalUnreachable, " socket: "},
      {TK::connectionError, QNetworkReply::RemoteHostClosedError, "closed", false, Kind::externalUnreachable,
       " socket: "},
      {TK::connectionTimeout, QNetworkReply::OperationCanceledError, "", false, Kind::timeout, " timeout: "},
      {TK::sendTimeout, QNetworkReply::OperationCanceledError, "", false, Kind::timeout, " timeout: "},
      {TK::receiveTimeout, QNetworkReply::OperationCanceledError, "", false, Kind::timeout, " timeout: "},
      {TK::cancelled, QNetworkReply::OperationCanceledError, "", true, Kind::timeout, " timeout: "},
      {TK::cancelled, QNetworkReply::OperationCanceledError, "", false, Kind::unknown, " err: "},
      {TK::badCertificate, QNetworkReply::SslHandshakeFailedError, "", false, Kind::unknown, " err: "},
      {TK::bodyTooLarge, QNetworkReply::OperationCanceledError, "", false, Kind::unknown, " err: "},
      {TK::unknown, QNetworkReply::ProtocolFailure, "", false, Kind::unknown, " err: "},
  };
  for (const auto& c : cases) {
    platform::TransportErrorInfo info;
    info.kind = c.kind;
    info.message = QStringLiteral("m");
    info.underlying = QString::fromUtf8(c.underlying);
    info.networkError = c.networkError;
    // The form is the text that follows a check's name in the detail lines, as in "echo timeout:
    // ".
    const auto [kind, form] = probeFailureOf(platform::TransportError(info), c.deadlineHit);
    EXPECT_EQ(kind, c.probeKind) << c.underlying << " " << platform::nameOf(c.kind).toStdString();
    EXPECT_EQ(form, c.form) << c.underlying;
  }
}

}  // namespace
}  // namespace brisvale
