// The device screen's texts: error and cool-down texts by code and status, the small labels,
// and what the body shows for the list and sign-in states.

#include "pages/account/device_management_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the functions that turn device results into the screen's texts and layout state, without
// any widgets. Tables cover the unbind errors, where a known code decides first and status and
// message count for the rest, and the body and tail that buildDeviceManagementView() picks from
// the list state and the sign-in state together. apiError() builds an exception from just the
// parts a case needs and leaves retry-after empty; device() does the same for a list entry, with a
// fixed platform and last-seen time.
MembershipApiException apiError(std::optional<QString> code, QString message = {}, std::optional<int> status = {},
                                std::optional<QString> nextAllowedAt = {}) {
  return MembershipApiException(std::move(message), std::move(code), status, std::nullopt, std::move(nextAllowedAt));
}

// A fixed offset, in seconds, keeps the expected clock times the same on any machine.
const QTimeZone kUtc8(8 * 3600);

TEST(DeviceManagementTextsTest, UnbindErrorsByCodeAndStatus) {
  struct Case {
    const char* name;
    MembershipApiException error;
    const char16_t* text;
  };
  // Eight hours are added before the text is made, so 01:07 UTC reads 09:07, and 23:05 UTC on 20
  // November reads 07:05 on the 21st. The hour is padded to two digits, month and day are not. A
  // time that is missing, empty or unreadable gives the text about tomorrow.
  const Case cases[] = {
      {"cool-down at UTC+8", apiError(u"err_device_unbind_cooldown"_s, {}, 429, u"2026-03-05T01:07:00Z"_s),
       u"今日解绑次数已用完，最早可于 3月5日 09:07 再试"},
      {"cool-down, hour padded", apiError(u"err_device_unbind_cooldown"_s, {}, 429, u"2026-11-20T23:05:00Z"_s),
       u"今日解绑次数已用完，最早可于 11月21日 07:05 再试"},
      {"cool-down without a time", apiError(u"err_device_unbind_cooldown"_s), u"今日解绑次数已用完，请明天再试"},
      {"cool-down, empty time", apiError(u"err_device_unbind_cooldown"_s, {}, 429, u""_s),
       u"今日解绑次数已用完，请明天再试"},
      {"cool-down, bad time", apiError(u"err_device_unbind_cooldown"_s, {}, 429, u"tomorrow"_s),
       u"今日解绑次数已用完，请明天再试"},
      {"not found", apiError(u"err_device_not_found"_s, u"x"_s, 404), u"设备不存在或已解绑"},
      {"invalid id", apiError(u"err_invalid_device_id"_s), u"暂时无法操作，请稍后重试"},
      {"auth required", apiError(u"err_auth_required"_s), u"登录已失效，请重新登录"},
      {"invalid token", apiError(u"err_invalid_token"_s), u"登录已失效，请重新登录"},
      {"devices", apiError(u"err_devices"_s, u"db"_s, 400), u"暂时无法获取，请稍后重试"},
      {"revoke", apiError(u"err_device_revoke"_s), u"暂时无法获取，请稍后重试"},
      {"event", apiError(u"err_device_unbind_event"_s), u"暂时无法获取，请稍后重试"},
      {"unknown 409 with a message", apiError(u"err_other"_s, u"换个时间再试"_s, 409), u"换个时间再试"},
      {"unknown 503 with a message", apiError(u"err_other"_s, u"Service Unavailable"_s, 503),
       u"暂时无法获取，请稍后重试"},
      {"no answer, transport words", apiError(std::nullopt, u"连接超时"_s), u"连接超时"},
      {"no answer, no words", apiError(std::nullopt), u"暂时无法获取，请稍后重试"},
  };
  for (const Case& c : cases) {
    // A known code hides the server's message: err_devices comes with "db", which must not show.
    // With an unknown code the message shows for 409 but gives way to the general text for 503.
    // Without code and status the message is the transport's own and shows as it is.
    EXPECT_EQ(deviceUnbindErrorMessage(c.error, kUtc8), QString::fromUtf16(c.text)) << c.name;
  }
}

TEST(DeviceManagementTextsTest, ListErrorsOfOtherKindsAreGeneric) {
  // An exception of another kind may hold internal words, so "boom" must not reach the screen.
  EXPECT_EQ(deviceListErrorMessage(std::make_exception_ptr(std::runtime_error("boom"))), u"暂时无法获取，请稍后重试"_s);
  EXPECT_EQ(deviceListErrorMessage(std::make_exception_ptr(apiError(u"err_x"_s, u"忙"_s, 400))), u"忙"_s);
}

TEST(DeviceManagementTextsTest, SmallLabels) {
  // Trimmed first: eleven characters still fit. Twelve are cut to an ellipsis and the last eight,
  // so abcdefghijkl keeps efghijkl.
  EXPECT_EQ(truncateDeviceLabel(u"  abcdefghijk  "_s), u"abcdefghijk"_s);
  EXPECT_EQ(truncateDeviceLabel(u"abcdefghijkl"_s), u"…efghijkl"_s);
  EXPECT_EQ(truncateDeviceLabel(u""_s), u""_s);
  EXPECT_EQ(deviceUnbindSuccessMessage(std::nullopt), u"设备已解绑"_s);
  EXPECT_EQ(deviceUnbindSuccessMessage(2), u"设备已解绑 · 30 天内还可解绑 2 次"_s);
  // Known names match whatever their case, as IOS and MacOS show. Others pass through unchanged,
  // and an empty name gets a label of its own.
  const std::pair<const char16_t*, const char16_t*> platforms[] = {
      {u"android", u"Android"}, {u"IOS", u"iOS"},         {u"Windows", u"Windows"}, {u"MacOS", u"macOS"},
      {u"web", u"网页"},        {u"unknown", u"unknown"}, {u"", u"未知平台"},       {u"Linux", u"Linux"}};
  for (const auto& [platform, label] : platforms) {
    EXPECT_EQ(devicePlatformLabel(QString::fromUtf16(platform)), QString::fromUtf16(label))
        << QString::fromUtf16(platform).toStdString();
  }
}

DeviceInfo device(QString id, QString name, bool current) {
  DeviceInfo info;
  info.id = std::move(id);
  info.name = std::move(name);
  info.platform = QStringLiteral("windows");
  info.lastSeenAt = *platform::parseIso(u"2026-03-05T01:07:00Z");
  info.isCurrent = current;
  return info;
}

TEST(DeviceManagementTextsTest, BodyForListAndSignInStates) {
  using V = DeviceManagementView;
  using platform::AsyncValue;
  // One device for each outcome of canUnbind: this device, another one, and one without an id. The
  // 2 is the number of unbinds left.
  const DeviceListSnapshot three{
      {device(u"7"_s, u"Desk"_s, true), device(u"8"_s, u"Phone"_s, false), device(u""_s, u"Broken"_s, false)}, 2};
  const auto yes = AsyncValue<bool>::data(true);
  struct Case {
    const char* name;
    AsyncValue<DeviceListSnapshot> list;
    AsyncValue<bool> loggedIn;
    V::Body body;
    V::Tail tail;
  };
  // Three cases share the same empty list, and the sign-in state alone tells them apart: the empty
  // tail needs a certain yes, while a state still loading counts as signed out. A list that is
  // loading or has failed shows no tail.
  const Case cases[] = {
      {"loading", AsyncValue<DeviceListSnapshot>::loading(), yes, V::Body::loading, V::Tail::none},
      {"failed", AsyncValue<DeviceListSnapshot>::failure(std::make_exception_ptr(std::runtime_error("x"))), yes,
       V::Body::retry, V::Tail::none},
      {"signed out", AsyncValue<DeviceListSnapshot>::data({}), AsyncValue<bool>::data(false), V::Body::content,
       V::Tail::signedOut},
      {"sign-in unknown", AsyncValue<DeviceListSnapshot>::data({}), AsyncValue<bool>::loading(), V::Body::content,
       V::Tail::signedOut},
      {"no devices", AsyncValue<DeviceListSnapshot>::data({}), yes, V::Body::content, V::Tail::empty},
      {"devices", AsyncValue<DeviceListSnapshot>::data(three), yes, V::Body::content, V::Tail::devices},
  };
  for (const Case& c : cases) {
    // Trimmed, the id has 17 characters, so the label keeps its last eight, 23456789.
    const V view = buildDeviceManagementView(c.list, c.loggedIn, u"  device-0123456789  "_s);
    EXPECT_EQ(view.body, c.body) << c.name;
    EXPECT_EQ(view.tail, c.tail) << c.name;
    if (c.body == V::Body::content) {
      EXPECT_EQ(view.currentDeviceLabel, u"…23456789"_s) << c.name;
    }
  }
  const V listed = buildDeviceManagementView(AsyncValue<DeviceListSnapshot>::data(three), yes, u"d"_s);
  EXPECT_EQ(listed.remainingLine, u"30 天内还可解绑 2 次"_s);
  // Fatal, because the checks below index the rows.
  ASSERT_EQ(listed.rows.size(), 3);
  EXPECT_EQ(listed.rows[0].detail, u"Windows · 最近使用 2026-03-05 01:07"_s);
  EXPECT_FALSE(listed.rows[0].canUnbind);  // this device
  EXPECT_TRUE(listed.rows[1].canUnbind);
  EXPECT_FALSE(listed.rows[2].canUnbind);  // no id to name
  // An empty snapshot has no count, so the line is left out altogether, even when signed in.
  EXPECT_EQ(buildDeviceManagementView(AsyncValue<DeviceListSnapshot>::data({}), yes, u"d"_s).remainingLine,
            std::nullopt);
}

}  // namespace
}  // namespace brisvale
