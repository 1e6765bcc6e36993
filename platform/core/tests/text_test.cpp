/*
 * Pins down the text helpers: the text form of JSON values, texts to JSON, whitespace trimming,
 * UTF-8 conversion in both directions and cutting with an ellipsis. Most tests run a table of
 * inputs through one function. The UTF-8 test instead checks toUtf8, utf8Length and equalsUtf8
 * against each other, because they must agree on every text, broken surrogates included.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(CoreTextForm, EveryKindOfValue) {
  const struct {
    Json value;
    const char16_t* expected;
  } cases[] = {
      {Json("plain \"text\""), u"plain \"text\""},
      {Json(""), u""},
      {Json(nullptr), u"null"},
      {Json(true), u"true"},
      {Json(false), u"false"},
      {Json(7), u"7"},
      {Json(-7), u"-7"},
      {Json(443.0), u"443.0"},
      {Json(0.5), u"0.5"},
      {Json(1e21), u"1e+21"},
      {Json::array({"a", "b"}), u"[\"a\",\"b\"]"},
      {Json::array(), u"[]"},
      {Json{{"k", 1}, {"a", "中"}}, u"{\"k\":1,\"a\":\"中\"}"},
      {Json("中文"), u"中文"},
  };
  for (const auto& c : cases) {
    // Names the failing value by its JSON text, since the loop gives all cases the same line.
    SCOPED_TRACE(dumpJson(c.value));
    EXPECT_EQ(textForm(c.value), QString::fromUtf16(c.expected));
  }
  EXPECT_EQ(textForm(static_cast<const Json*>(nullptr)), u"null");
  const Json seven = 7;
  EXPECT_EQ(textForm(&seven), u"7");
}

TEST(CoreJsonText, TextsToJsonValues) {
  EXPECT_EQ(jsonText(QStringLiteral("线路")), Json("线路"));
  // A lone surrogate has no UTF-8 form, so it arrives as EF BF BD, the three bytes of U+FFFD.
  EXPECT_EQ(jsonText(QString(QChar(0xD800))), Json("\xEF\xBF\xBD"));
  EXPECT_EQ(jsonText(std::optional<QString>()), Json());
  // Absent and empty stay apart: no value gives JSON null, while a present null QString gives an
  // empty string.
  EXPECT_EQ(jsonText(std::optional<QString>(QString())), Json(""));
  EXPECT_EQ(jsonTextList({QStringLiteral("a"), QString()}), Json::array({"a", ""}));
  EXPECT_EQ(jsonTextList({}), Json::array());
}

TEST(CoreTrimWs, EcmaScriptWhitespace) {
  const char16_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680, 0x2000,
                             0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
  for (const char16_t c : spaces) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_TRUE(isWs(c));
    // The blank between the letters must survive, as trimming works on the two ends alone.
    const QString padded = QString(QChar(c)) + QStringLiteral("a b") + QChar(c);
    EXPECT_EQ(trimWs(padded), u"a b");
  }
  // Not whitespace here: NEL, zero-width space, a letter, a control character.
  for (const char16_t c : {char16_t(0x85), char16_t(0x200B), char16_t(u'x'), char16_t(0x1F)}) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(isWs(c));
    EXPECT_EQ(trimWs(QString(QChar(c))).size(), 1);
  }
  EXPECT_EQ(trimWs(QString()), u"");
  EXPECT_EQ(trimWs(QStringLiteral(" \t\n ")), u"");
  EXPECT_TRUE(isBlank(u" \u3000 "));
  EXPECT_FALSE(isBlank(u" x "));
  EXPECT_EQ(trimWs(QStringView(u"  view  ")), u"view");
}

TEST(CoreUtf8, LengthAndComparisonMatchEncoding) {
  const QString cases[] = {
      QString(),
      QStringLiteral("ascii"),
      QStringLiteral("é中"),                                   // 2 + 3 bytes
      QString::fromUtf16(u"\U0001F600x"),                      // a pair: 4 + 1
      QString(QChar(0xD800)),                                  // lone high surrogate
      QString(QChar(0xDC00)) + QStringLiteral("a"),            // lone low surrogate
      QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00),  // lone high, then a pair
      QString(QChar(0xDE00)) + QChar(0xD83D),                  // pair in the wrong order
  };
  for (const QString& text : cases) {
    // The trace gives the count of UTF-16 units, because texts with lone surrogates would not
    // print usefully.
    SCOPED_TRACE(text.toStdU16String().size());
    const std::string utf8 = toUtf8(text);
    EXPECT_EQ(utf8Length(text), static_cast<qsizetype>(utf8.size()));
    EXPECT_TRUE(equalsUtf8(text, utf8));
    // One byte too many, and below one too few, must fail even though all the shared bytes match.
    EXPECT_FALSE(equalsUtf8(text, utf8 + "a"));
    if (!utf8.empty()) {
      std::string changed = utf8;
      // Flipping the lowest bit keeps the length, so this case gets past the length check and has
      // to be caught by the byte comparison.
      changed.back() = static_cast<char>(changed.back() ^ 1);
      EXPECT_FALSE(equalsUtf8(text, changed));
      EXPECT_FALSE(equalsUtf8(text, std::string_view(utf8).substr(0, utf8.size() - 1)));
    }
    // What we write reads back as valid UTF-8 without further replacement.
    EXPECT_EQ(fromUtf8(utf8).toUtf8(), QByteArray(utf8.data(), qsizetype(utf8.size())));
  }
  EXPECT_EQ(utf8Length(u"é中\U0001F600"), 2 + 3 + 4);
  // The literal is in two parts because a hex escape takes in every hex digit that follows: the
  // "a" would otherwise become part of \xBD.
  EXPECT_EQ(toUtf8(QString(QChar(0xD800)) + QStringLiteral("a")),
            "\xEF\xBF\xBD"
            "a");
}

TEST(CoreUtf8, DecodingReplacesInvalidBytes) {
  EXPECT_EQ(fromUtf8("a\xff"
                     "b"),
            QString::fromUtf16(u"a\uFFFDb"));
  EXPECT_EQ(fromUtf8("线路"), QStringLiteral("线路"));
  // The explicit length keeps the zero byte as content; as a plain C string the text would end
  // after "a".
  EXPECT_EQ(fromUtf8(std::string_view("a\0b", 3)).size(), 3);
}

TEST(CoreCutWithEllipsis, CutsToTheLimitWithoutSplittingAPair) {
  const QString emoji = QString::fromUtf16(u"\U0001F600");  // one surrogate pair
  struct Case {
    QString text;
    qsizetype max;
    QString expected;
  };
  // With a limit of 3, "abcd" keeps 3 - 1 = 2 units and gains the ellipsis. In the case with 45
  // letters the pair fills units 46 and 47, just inside the 47 kept, so it stays and the result
  // has exactly 48 units.
  const std::vector<Case> cases = {
      {QStringLiteral("abc"), 3, QStringLiteral("abc")},
      {QStringLiteral("abcd"), 3, QStringLiteral("ab…")},
      {QString(48, u'线'), 48, QString(48, u'线')},
      {QString(49, u'线'), 48, QString(47, u'线') + u'…'},
      // The 47th and 48th units are a pair: it goes whole, the result is one unit shorter.
      {QString(46, u'a') + emoji + QStringLiteral("bc"), 48, QString(46, u'a') + u'…'},
      {QString(45, u'a') + emoji + QStringLiteral("bcd"), 48, QString(45, u'a') + emoji + u'…'},
      {QStringLiteral("ab"), 1, QStringLiteral("…")},
      {QStringLiteral("ab"), 0, QString()},
      {QString(), 5, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutWithEllipsis(c.text, c.max), c.expected) << c.text.toStdString() << " / " << c.max;
    // Whatever is dropped at the cut, the result must fit the limit with the ellipsis counted in.
    EXPECT_LE(cutWithEllipsis(c.text, c.max).size(), std::max<qsizetype>(c.max, 0));
  }
}

}  // namespace
}  // namespace platform
