#include "diagnostics/connect_diagnostic_privacy.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <vector>

#include "config/build_settings.h"

namespace brisvale {
namespace {

using Privacy = ConnectDiagnosticPrivacy;

std::optional<QString> text(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(ConnectDiagnosticPrivacyTest, HashIdIsSaltedTruncatedSha256OfTheTrimmedId) {
  // Independently computed: SHA-256 of "morvash-probe-ledger-x9z:abc", first 32 hex digits.
  EXPECT_EQ(Privacy::hashId("abc", "morvash-probe-ledger-x9z"), "811eb706effd7c241886443788663e29");
  EXPECT_EQ(Privacy::hashId(" \tabc\n", "morvash-probe-ledger-x9z"), "811eb706effd7c241886443788663e29");
  EXPECT_EQ(Privacy::hashId("abc"), Privacy::hashId("abc", Privacy::salt()));
  EXPECT_EQ(Privacy::salt(), BuildSettings::text(BuildSettings::diagHashSalt));
  EXPECT_EQ(Privacy::hashId(""), "");
  EXPECT_EQ(Privacy::hashId(" \t "), "");
  const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
  for (const char* id : {"1", "prod-windows-6f1c", "用户", "ABC"}) {
    EXPECT_TRUE(hex32.match(Privacy::hashId(QString::fromUtf8(id))).hasMatch()) << id;
  }
  EXPECT_NE(Privacy::hashId("abc"), Privacy::hashId("ABC"));
}

TEST(ConnectDiagnosticPrivacyTest, DefaultSaltIsTheBuiltInOne) {
  if (Privacy::salt() != QLatin1String("morvash-probe-ledger-x9z")) {
    GTEST_SKIP() << "this build sets its own salt";
  }
  EXPECT_EQ(Privacy::hashId("abc"), "811eb706effd7c241886443788663e29");
}

TEST(ConnectDiagnosticPrivacyTest, EndpointHostHashIgnoresLetterCaseAndBlanks) {
  const auto expected = Privacy::hashId("edge.example.net");
  for (const char* host : {"edge.example.net", "EDGE.Example.NET", "  Edge.example.net "}) {
    EXPECT_EQ(Privacy::hashEndpointHost(text(host)), expected) << host;
  }
  EXPECT_EQ(Privacy::hashEndpointHost(std::nullopt), std::nullopt);
  EXPECT_EQ(Privacy::hashEndpointHost(text("   ")), std::nullopt);
}

TEST(ConnectDiagnosticPrivacyTest, MaskIpv4Table) {
  struct Case {
    std::optional<QString> address;
    std::optional<QString> masked;
  };
  const std::vector<Case> cases = {
      {text("10.1.2.3"), text("10.1.2.x")},
      {text(" 198.51.100.77 "), text("198.51.100.x")},
      {text("a.b.c.d"), text("a.b.c.x")},
      {text("10.1.2"), std::nullopt},
      {text("10.1.2.3.4"), std::nullopt},
      {text("fe80::1"), std::nullopt},
      {text(""), std::nullopt},
      {text("  "), std::nullopt},
      {std::nullopt, std::nullopt},
      {text("..."), text("...x")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Privacy::maskIpv4(c.address), c.masked) << c.address.value_or("<none>").toStdString();
  }
}

TEST(ConnectDiagnosticPrivacyTest, LongMessagesPassTheRedactorTwice) {
  QString message;
  while (message.size() < 5000) message += QStringLiteral("abcd ");
  ASSERT_EQ(message.size(), 5000);
  const QString sanitized = Privacy::sanitizeErrorMessage(message);
  // The first pass cuts to 2,040 units and a marker (2,061 in all); the second cuts that again.
  EXPECT_TRUE(sanitized.endsWith(QStringLiteral("…[truncated len=2061]"))) << sanitized.right(40).toStdString();
  EXPECT_EQ(sanitized.size(), 2040 + QStringLiteral("…[truncated len=2061]").size());
  EXPECT_EQ(Privacy::sanitizeErrorMessage(std::nullopt), "");
  EXPECT_EQ(Privacy::sanitizeErrorMessage(text(" \n ")), "");
}

TEST(ConnectDiagnosticPrivacyTest, TokensOfThreePartsAreReplaced) {
  EXPECT_EQ(sanitizeConnectDiagnosticValue("failed: eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln-bmF0_dXJl end"),
            "failed: jwt=*** end");
  EXPECT_EQ(Privacy::sanitizeErrorMessage(text("x eyJa.b.c")), "x jwt=***");
  // Case matters: "EYJ" is no token.
  EXPECT_EQ(sanitizeConnectDiagnosticValue("x EYJa.b.c"), "x EYJa.b.c");
  // A part of 48 or more Base64 characters is turned into a length marker first; the token
  // pattern then no longer matches.
  const QString longPart = QStringLiteral("eyJ") + QString(50, u'A') + QStringLiteral(".abc.def");
  const QString sanitized = sanitizeConnectDiagnosticValue(QStringLiteral("x ") + longPart);
  EXPECT_EQ(sanitized, "x b64[53].abc.def");
}

TEST(ConnectDiagnosticPrivacyTest, TokensAreReplacedAroundLoneSurrogates) {
  const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
  const QChar high(char16_t(0xD83D));
  const QChar low(char16_t(0xDE00));
  EXPECT_EQ(sanitizeConnectDiagnosticValue(QString(high) + u' ' + jwt), QString(high) + QStringLiteral(" jwt=***"));
  EXPECT_EQ(sanitizeConnectDiagnosticValue(jwt + low + jwt),
            QStringLiteral("jwt=***") + low + QStringLiteral("jwt=***"));
  // The redactor's cap splits an emoji and leaves its high surrogate behind the token.
  const QString filler = QStringLiteral("a-").repeated(1100).left(2039 - jwt.size() - 1);
  const QString sanitized = Privacy::sanitizeErrorMessage(jwt + u' ' + filler + QStringLiteral("\U0001F600") +
                                                          QStringLiteral("-x").repeated(50));
  EXPECT_TRUE(sanitized.contains(QString(high) + QChar(u'\u2026'))) << sanitized.right(40).toStdString();
  EXPECT_TRUE(sanitized.startsWith(QStringLiteral("jwt=*** a-a-"))) << sanitized.left(40).toStdString();
}

}  // namespace
}  // namespace brisvale
