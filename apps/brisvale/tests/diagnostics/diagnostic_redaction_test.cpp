#include "diagnostics/diagnostic_redaction.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace brisvale {
namespace {

struct RedactionCase {
  const char* name;
  QString input;
  QString expected;
};

void PrintTo(const RedactionCase& c, std::ostream* os) { *os << c.name; }

QString repeated(const QString& unit, int times) { return unit.repeated(times); }

// Raw UTF-16 units, lone surrogates kept.
QString u16(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

// A 44-character WireGuard-style key, below the Base64 run threshold of 48.
const QString kWgKey = QStringLiteral("yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=");

class RedactionRuleTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionRuleTest, RedactsAsTheRulesSay) {
  const RedactionCase& c = GetParam();
  EXPECT_EQ(applyDiagnosticRedactionRules(c.input).toStdU16String(), c.expected.toStdU16String());
  // Short texts are not capped, so both entry points agree.
  EXPECT_EQ(redactDiagnosticLine(c.input), applyDiagnosticRedactionRules(c.input));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RedactionRuleTest,
    ::testing::Values(
        // Rule 1, with the scheme word and its credential.
        RedactionCase{"header_with_bearer_scheme", "Authorization: Bearer 0123456789abcdef0123456789abcdef",
                      "auth_header=***"},
        RedactionCase{"header_with_basic_scheme", "authorization = basic dXNlcjpwYXNz next", "auth_header=*** next"},
        RedactionCase{"header_value_stops_at_comma", "Authorization=abc,def}", "auth_header=***,def}"},
        RedactionCase{"header_plain_word_is_not_a_scheme", "authorization=missing session=abc",
                      "auth_header=*** session=abc"},
        RedactionCase{"header_scheme_without_credential", "Authorization: Bearer ,x", "auth_header=*** ,x"},
        RedactionCase{"header_scheme_glued_to_text", "Authorization: Bearerabc def", "auth_header=*** def"},
        RedactionCase{"header_without_value_is_only_renamed", "Authorization:   ", "auth_header:   "},
        // Rule 2.
        RedactionCase{"bearer_credential", "got Bearer abc.def-ghi_jk~l ok", "got auth_credential=*** ok"},
        RedactionCase{"bearer_in_quoted_header", "{\"Authorization\":\"Bearer abc\"}",
                      "{\"auth_header\":\"auth_credential=***\"}"},
        RedactionCase{"bearer_alone_is_renamed", "Bearer   ", "auth_credential   "},
        // Rule 3.
        RedactionCase{"base64_run_of_47_stays", repeated("A", 47), repeated("A", 47)},
        RedactionCase{"base64_run_of_48", "x " + repeated("A", 48) + " y", "x b64[48] y"},
        RedactionCase{"assignment_glued_to_base64_is_one_run", "password=" + repeated("Q", 60), "b64[69]"},
        // Rule 4 as given.
        RedactionCase{"password_assignment", "password=hunter2", "credential=***"},
        RedactionCase{"client_private_key_colon", "client_private_key: v", "client_private_key=***"},
        RedactionCase{"blanks_before_separator_are_kept", "token : x", "credential =***"},
        RedactionCase{"value_runs_to_next_blank", "secret=a,b;c d", "secret=*** d"},
        RedactionCase{"name_inside_longer_word", "myPassword=abc", "mycredential=***"},
        RedactionCase{"separator_without_value", "secret=  ", "secret=  "},
        RedactionCase{"camel_case_private_key", "PRIVATEKEY=abc", "PRIVATEKEY=***"},
        // Rule 4 mended: pre-shared key names and quoted keys.
        RedactionCase{"preshared_key_config_line", "PresharedKey = " + kWgKey, "PresharedKey =***"},
        RedactionCase{"preshared_key_camel_case", "preSharedKey: " + kWgKey, "preSharedKey=***"},
        RedactionCase{"quoted_json_keys", "{\"password\":\"hunter2\",\"private_key\":\"" + kWgKey + "\"}",
                      "{\"credential\":\"***\",\"private_key\":\"***\"}"},
        RedactionCase{"quoted_key_with_blanks", "{\"token\" : \"a b\", \"x\":1}",
                      "{\"credential\" : \"***\", \"x\":1}"},
        RedactionCase{"quoted_key_bare_value", "{\"pin_secret\": 1234, \"n\": 2}",
                      "{\"pin_secret\": \"***\", \"n\": 2}"},
        RedactionCase{"quoted_value_with_escaped_quote", "{\"password\":\"a\\\"b c\",\"k\":1}",
                      "{\"credential\":\"***\",\"k\":1}"},
        RedactionCase{"single_quoted_key", "{'secret': 'x y'}", "{'secret': '***'}"},
        RedactionCase{"escaped_json_inside_text", "body={\\\"password\\\":\\\"x y\\\"}",
                      "body={\\\"credential\\\":\\\"***\\\"}"},
        RedactionCase{"unterminated_quoted_value", "{\"password\":\"abc def", "{\"credential\":\"***\""},
        RedactionCase{"quoted_word_in_value_is_left", "{\"note\":\"my token\",\"a\":1}",
                      "{\"note\":\"my credential\",\"a\":1}"},
        // Rules 5 to 8.
        RedactionCase{"words_inside_longer_words", "tokens Authorization, BEARER. Passwords",
                      "credentials auth_header, auth_credential. credentials"},
        // Blanks are ECMAScript's; letter case folds for ASCII only.
        RedactionCase{"ideographic_space", u16(u"token\u3000=\u3000abc"), u16(u"credential\u3000=***")},
        RedactionCase{"kelvin_sign_is_not_k", u16(u"to\u212Aen=abc"), u16(u"to\u212Aen=abc")},
        RedactionCase{"non_ascii_text_around", u16(u"密码 password=中文值 ok"), u16(u"密码 credential=*** ok")},
        RedactionCase{"lone_surrogates", u16(u"\xD83D token=abc \xDE00 Bearer x"),
                      u16(u"\xD83D credential=*** \xDE00 auth_credential=***")},
        RedactionCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Text of `length` units that no rule changes.
QString inertText(qsizetype length) { return QStringLiteral("a-").repeated(length / 2 + 1).left(length); }

TEST(RedactDiagnosticLineTest, CapsAfterRedactionAndCountsTheInputLength) {
  EXPECT_EQ(redactDiagnosticLine(inertText(kRedactedLineCap)), inertText(kRedactedLineCap));

  const QString over = inertText(kRedactedLineCap + 1);
  EXPECT_EQ(redactDiagnosticLine(over), over.left(kRedactedLineKeep) + u16(u"\u2026[truncated len=2049]"));

  // Redaction shortens this text to exactly the cap: stored whole.
  const QString secret = QStringLiteral("password: ") + QString(40, u'x') + u' ';
  const QString redactedSecret = QStringLiteral("credential=*** ");
  const QString fits = redactedSecret + inertText(kRedactedLineCap - redactedSecret.size());
  EXPECT_EQ(redactDiagnosticLine(secret + inertText(kRedactedLineCap - redactedSecret.size())), fits);

  // The marker counts the text before redaction, not after.
  const QString input = secret + inertText(3000);
  EXPECT_EQ(redactDiagnosticLine(input),
            (redactedSecret + inertText(3000)).left(kRedactedLineKeep) + u16(u"\u2026[truncated len=3051]"));
}

TEST(RedactDiagnosticLineTest, CutSplittingASurrogatePairStillRedactsLater) {
  // An emoji whose pair straddles the cut: the capped text ends in a lone high surrogate.
  const QString text = inertText(kRedactedLineKeep - 1) + u16(u"\U0001F600") + inertText(100);
  const QString capped = redactDiagnosticLine(text);
  ASSERT_TRUE(capped.at(kRedactedLineKeep - 1).isHighSurrogate());
  ASSERT_FALSE(capped.at(kRedactedLineKeep).isLowSurrogate());

  // A second pass over text holding that lone surrogate still applies every rule.
  const QString again = applyDiagnosticRedactionRules(capped + QStringLiteral(" token=abc Bearer xyz"));
  EXPECT_TRUE(again.endsWith(u" credential=*** auth_credential=***")) << again.right(60).toStdString();
  EXPECT_EQ(applyDiagnosticRedactionRules(again), again);
}

// The rules written as regular expressions (ASCII input only, where PCRE's \s and case
// folding agree with ECMAScript's): the scanners must give exactly the same text.
class ReferenceRedactor final {
 public:
  QString apply(QString s) const {
    s = replaceEach(s, header_, [](const QRegularExpressionMatch&) { return QStringLiteral("auth_header=***"); });
    s = replaceEach(s, bearer_, [](const QRegularExpressionMatch&) { return QStringLiteral("auth_credential=***"); });
    s = replaceEach(s, base64_,
                    [](const QRegularExpressionMatch& m) { return QStringLiteral("b64[%1]").arg(m.capturedLength()); });
    s = replaceEach(s, secret_, [](const QRegularExpressionMatch& m) {
      if (m.capturedStart(u"val") < 0) {
        return m.captured(u"name") + m.captured(u"ws") + QStringLiteral("=***");
      }
      const QString value = m.captured(u"val");
      QString quote = m.captured(u"kq");
      if (value.startsWith(u"\\\"")) {
        quote = QStringLiteral("\\\"");
      } else if (value.startsWith(u'"') || value.startsWith(u'\'')) {
        quote = value.left(1);
      }
      return m.captured().left(m.capturedStart(u"val") - m.capturedStart()) + quote + QStringLiteral("***") + quote;
    });
    for (const auto& [word, replacement] : words_) {
      s.replace(word, replacement);
    }
    return s;
  }

 private:
  template <typename F>
  static QString replaceEach(const QString& s, const QRegularExpression& re, F replacement) {
    QString out;
    qsizetype copied = 0;
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
      const auto m = it.next();
      out += QStringView(s).sliced(copied, m.capturedStart() - copied);
      out += replacement(m);
      copied = m.capturedEnd();
    }
    out += QStringView(s).sliced(copied);
    return out;
  }

  static QRegularExpression ci(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
  }

  QRegularExpression header_ =
      ci(R"(authorization\s*[:=]\s*(?:(?:basic|bearer|digest|hoba|mutual|negotiate|ntlm|oauth|token)\s+)?[^\s,}]+)");
  QRegularExpression bearer_ = ci(R"(bearer\s+[A-Za-z0-9._~+/=-]+)");
  QRegularExpression base64_{R"([A-Za-z0-9+/=]{48,})"};
  QRegularExpression secret_ = ci(
      R"((?<name>private_key|client_private_key|pre_shared_key|privatekey|presharedkey|token|password|secret))"
      R"((?:(?<ws>\s*)[:=]\s*\S+|(?<kq>["']|\\")\s*[:=]\s*)"
      R"((?<val>"(?:[^"\\]|\\[\s\S])*(?:"|\\?\z)|'(?:[^'\\]|\\[\s\S])*(?:'|\\?\z)|\\"[\s\S]*?(?:\\"|\z)|[^\s,}\]]+)))");
  std::vector<std::pair<QRegularExpression, QString>> words_ = {{ci("authorization"), "auth_header"},
                                                                {ci("bearer"), "auth_credential"},
                                                                {ci("token"), "credential"},
                                                                {ci("password"), "credential"}};
};

TEST(RedactionDifferentialTest, ScannersMatchTheRegularExpressions) {
  const QStringList vocabulary = {"Authorization",
                                  "authorization",
                                  "AUTHORIZATION",
                                  "Bearer",
                                  "bearer",
                                  "Basic",
                                  "ntlm",
                                  "token",
                                  "Token",
                                  "tokens",
                                  "password",
                                  "Secret",
                                  "private_key",
                                  "client_private_key",
                                  "pre_shared_key",
                                  "PrivateKey",
                                  "PresharedKey",
                                  ":",
                                  "=",
                                  "==",
                                  " ",
                                  "  ",
                                  "\t",
                                  "\n",
                                  "\"",
                                  "'",
                                  "\\\"",
                                  "\\",
                                  ",",
                                  "}",
                                  "]",
                                  "{",
                                  "x",
                                  "abc",
                                  "a.b",
                                  "-",
                                  "~",
                                  "+/"};
  const ReferenceRedactor reference;
  std::mt19937 random(20260626);
  std::uniform_int_distribution<int> pick(0, int(vocabulary.size()) + 1);
  std::uniform_int_distribution<int> pieces(1, 14);
  std::uniform_int_distribution<int> runLength(40, 60);
  const QString base64Units = QStringLiteral("ABCxyz0189+/=");
  for (int round = 0; round < 20000; ++round) {
    QString input;
    const int count = pieces(random);
    for (int p = 0; p < count; ++p) {
      const int choice = pick(random);
      if (choice < vocabulary.size()) {
        input += vocabulary[choice];
      } else {
        const int length = runLength(random);
        for (int k = 0; k < length; ++k) {
          input += base64Units[int(random() % base64Units.size())];
        }
      }
    }
    ASSERT_EQ(applyDiagnosticRedactionRules(input).toStdString(), reference.apply(input).toStdString())
        << "input: " << input.toStdString();
  }
}

TEST(RedactJwtTokensTest, ReplacesTokensOfThreeParts) {
  const struct {
    const char* name;
    QString input;
    QString expected;
  } rows[] = {
      {"token", "a eyJhbGciOi.eyJzdWIi.c2ln-bm_F0 b", "a jwt=*** b"},
      {"two_tokens", "eyJa.b.c,eyJd.e.f", "jwt=***,jwt=***"},
      {"fourth_part_stays", "eyJa.b.c.d", "jwt=***.d"},
      {"empty_part", "eyJa..c eyJ.b.c", "eyJa..c eyJ.b.c"},
      {"two_parts_only", "eyJa.b", "eyJa.b"},
      {"case_matters", "EYJa.b.c eyja.b.c", "EYJa.b.c eyja.b.c"},
      {"inside_a_word", "xeyJa.b.c", "xjwt=***"},
      {"later_start_in_first_part", "eyJeyJa.b.c", "jwt=***"},
      {"lone_surrogates_around", u16(u"\xD83D eyJa.b.c \xDE00"), u16(u"\xD83D jwt=*** \xDE00")},
      {"surrogate_ends_a_part", u16(u"eyJa.b.c\xD83D"), u16(u"jwt=***\xD83D")},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(redactJwtTokens(row.input).toStdU16String(), row.expected.toStdU16String()) << row.name;
  }
}

TEST(RedactJwtTokensTest, MatchesTheRegularExpressionOnValidText) {
  const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)"));
  const QStringList pieces = {"eyJ", "ey", "J", "e", ".", "..", "a", "Z9", "-", "_", " ", "密", "+", "="};
  std::mt19937 random(20260627);
  std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
  std::uniform_int_distribution<int> count(1, 16);
  for (int round = 0; round < 20000; ++round) {
    QString input;
    for (int p = count(random); p > 0; --p) {
      input += pieces[pick(random)];
    }
    QString expected = input;
    expected.replace(jwt, QStringLiteral("jwt=***"));
    ASSERT_EQ(redactJwtTokens(input).toStdString(), expected.toStdString()) << "input: " << input.toStdString();
  }
}

}  // namespace
}  // namespace brisvale
