// Name tables written by BRISVALE_NAMED_ENUM: one list gives the members and their names.

#include <gtest/gtest.h>

#include "platform/core/enum_names.h"

namespace platform {

// A trailing comma, as a long list written one member a line ends.
BRISVALE_NAMED_ENUM(SampleShade, pale, midTone, deep_2, );

BRISVALE_NAMED_ENUM(SampleSingle, only);

}  // namespace platform

// Beyond namespace platform: the table beside the enum is found by argument-dependent lookup.
namespace sample::inner {

BRISVALE_NAMED_ENUM(Tide,
                    low,   // one member a line,
                    high,  // each with its comment
                    slack);

enum class Unnamed { one };

}  // namespace sample::inner

namespace platform {
namespace {

static_assert(NamedEnum<SampleShade> && NamedEnum<sample::inner::Tide>);
static_assert(!NamedEnum<sample::inner::Unnamed> && !NamedEnum<int>);

TEST(EnumNamesTest, EveryMemberHasItsIdentifierAsName) {
  static_assert(EnumNames<SampleShade>::members.size() == 3);
  static_assert(EnumNames<SampleSingle>::members.size() == 1);
  EXPECT_EQ(nameOf(SampleShade::pale), QStringLiteral("pale"));
  EXPECT_EQ(nameOf(SampleShade::midTone), QStringLiteral("midTone"));
  EXPECT_EQ(nameOf(SampleShade::deep_2), QStringLiteral("deep_2"));
  EXPECT_EQ(qualifiedNameOf(SampleShade::midTone), QStringLiteral("SampleShade.midTone"));
  EXPECT_EQ(qualifiedNameOf(SampleSingle::only), QStringLiteral("SampleSingle.only"));
}

TEST(EnumNamesTest, AnEnumOfAnotherNamespaceHasItsNamesToo) {
  using sample::inner::Tide;
  static_assert(EnumNames<Tide>::type == "Tide");
  static_assert(allMembers<Tide>() == std::array{Tide::low, Tide::high, Tide::slack});
  EXPECT_EQ(nameOf(Tide::low), QStringLiteral("low"));
  EXPECT_EQ(nameOf(Tide::slack), QStringLiteral("slack"));
  EXPECT_EQ(qualifiedNameOf(Tide::high), QStringLiteral("Tide.high"));
  EXPECT_EQ(enumFromName<Tide>(u"high"), Tide::high);
}

TEST(EnumNamesTest, OutOfRangeValueHasNoName) { EXPECT_EQ(nameOf(static_cast<SampleShade>(3)), QString()); }

TEST(EnumNamesTest, NamesRoundTripAndOtherTextsAreAbsent) {
  for (SampleShade shade : allMembers<SampleShade>()) {
    EXPECT_EQ(enumFromName<SampleShade>(nameOf(shade)), shade);
  }
  for (const char* text : {"", "Pale", "pale ", "mid", "deep_2,", "SampleShade.pale"}) {
    EXPECT_EQ(enumFromName<SampleShade>(QString::fromLatin1(text)), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace platform
