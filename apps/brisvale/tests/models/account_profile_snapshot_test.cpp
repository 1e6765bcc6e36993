/*
 * Checks that the cached pair of user and membership survives the trip to JSON text and back, and
 * that a cache lacking either object is refused with one fixed message.
 */
#include <gtest/gtest.h>

#include "models/account_profile_snapshot.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::parseJson;

TEST(AccountProfileSnapshotTest, RoundTrip) {
  AccountProfileSnapshot profile{UserInfo::guest(), MembershipInfo::sessionEnded()};
  // One microsecond here and half a second below: losing fractions would break the final equality.
  profile.user.createdAt = platform::parseIso(u"2026-06-26T08:00:00.000001Z");
  profile.membership.expiresAt = platform::parseIso(u"2026-07-26T08:00:00.5Z");
  const auto text = platform::dumpJson(encodeAccountProfileSnapshot(profile));
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind(R"({"user":{"id":"guest")", 0), 0u);
  EXPECT_EQ(decodeAccountProfileSnapshot(parseJson(text)), profile);
}

TEST(AccountProfileSnapshotTest, BothPartsMustBeObjects) {
  for (const char* body : {R"({"user": {}})", R"({"membership": {}})", R"({"user": {}, "membership": []})",
                           R"({"user": null, "membership": {}})", "[]"}) {
    try {
      decodeAccountProfileSnapshot(parseJson(body));
      // Records the failure without leaving the test, so the remaining bodies still run.
      ADD_FAILURE() << body;
    } catch (const platform::JsonTypeError& e) {
      EXPECT_STREQ(e.what(), "invalid account profile cache") << body;
    }
  }
  // Two empty objects are enough; their fields take defaults.
  EXPECT_EQ(decodeAccountProfileSnapshot(parseJson(R"({"user": {}, "membership": {}})")).membership.deviceLimit, 1);
}

}  // namespace
}  // namespace brisvale
