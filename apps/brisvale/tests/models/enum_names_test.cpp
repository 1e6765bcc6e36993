// Name tables written by BRISVALE_NAMED_ENUM: one list gives the members and their names.

#include <gtest/gtest.h>

#include "models/enum_names.h"

namespace brisvale {

// A trailing comma, as a long list written one member a line ends.
BRISVALE_NAMED_ENUM(SampleShade, pale, midTone, deep_2, );

BRISVALE_NAMED_ENUM(SampleSingle, only);

namespace {

TEST(EnumNamesTest, EveryMemberHasItsIdentifierAsName) {
  static_assert(EnumNames<SampleShade>::members.size() == 3);
  static_assert(EnumNames<SampleSingle>::members.size() == 1);
  EXPECT_EQ(nameOf(SampleShade::pale), QStringLiteral("pale"));
  EXPECT_EQ(nameOf(SampleShade::midTone), QStringLiteral("midTone"));
  EXPECT_EQ(nameOf(SampleShade::deep_2), QStringLiteral("deep_2"));
  EXPECT_EQ(qualifiedNameOf(SampleShade::midTone), QStringLiteral("SampleShade.midTone"));
  EXPECT_EQ(qualifiedNameOf(SampleSingle::only), QStringLiteral("SampleSingle.only"));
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
}  // namespace brisvale
