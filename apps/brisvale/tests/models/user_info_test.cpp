/*
 * Pins the JSON form of UserInfo in both directions: the encoder's exact text, a lossless round
 * trip, and the defaults the decoder uses for missing or unusable values.
 */
#include <gtest/gtest.h>

#include "models/user_info.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {
namespace {

using platform::parseJson;

TEST(UserInfoCodecTest, RoundTripAndGoldenText) {
  UserInfo full;
  full.id = "42";
  full.displayName = "Alice";
  full.authStatus = AuthStatus::authenticated;
  full.email = "a@example.com";
  full.phoneMasked = "138****0000";
  full.createdAt = platform::parseIso(u"2026-06-26T08:00:00.123456Z");
  full.role = "admin";
  // The whole text is compared, so key order and the microseconds of the timestamp count too.
  EXPECT_EQ(platform::dumpJson(encodeUserInfo(full)),
            R"({"id":"42","display_name":"Alice","auth_status":"authenticated","email":"a@example.com",)"
            R"("phone_masked":"138****0000","created_at":"2026-06-26T08:00:00.123456Z","role":"admin"})");
  // Optional fields that are absent get no key at all, not a null.
  EXPECT_EQ(platform::dumpJson(encodeUserInfo(UserInfo::guest())),
            R"({"id":"guest","display_name":"未登录用户","auth_status":"guest","role":"user"})");
  for (const UserInfo& user : {full, UserInfo::guest(), UserInfo{}}) {
    EXPECT_EQ(decodeUserInfo(parseJson(platform::dumpJson(encodeUserInfo(user)))), user);
  }
}

TEST(UserInfoCodecTest, DecoderDefaults) {
  // The status name is case-sensitive, so "Authenticated" falls back to guest, and an unreadable
  // date becomes absent rather than an error.
  const UserInfo user = decodeUserInfo(parseJson(R"({"auth_status": "Authenticated", "email": "",
      "phone_masked": "", "created_at": "not a date"})"));
  EXPECT_EQ(user.id, "");
  EXPECT_EQ(user.displayName, "");
  EXPECT_EQ(user.authStatus, AuthStatus::guest);
  EXPECT_EQ(user.email, "");  // an empty text stays an empty text in the cache
  EXPECT_EQ(user.phoneMasked, "");
  EXPECT_EQ(user.createdAt, std::nullopt);
  EXPECT_EQ(user.role, "user");

  // The offset is applied: 16:00 at +08:00 is 08:00 UTC.
  EXPECT_EQ(decodeUserInfo(parseJson(R"({"created_at": "2026-06-26T16:00:00+08:00"})")).createdAt,
            platform::parseIso(u"2026-06-26T08:00:00Z"));
  // A numeric id is accepted and turned into text.
  EXPECT_EQ(decodeUserInfo(parseJson(R"({"id": 7})")).id, "7");
}

}  // namespace
}  // namespace brisvale
