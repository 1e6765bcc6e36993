/*
 * Pins what the connection screen shows, in Chinese and in English, for the raw sentences and
 * codes it receives. Most tests run a table of inputs through one localizer and compare both
 * languages exactly; the status line is instead derived from a VpnUiState and a given time. The
 * last test takes its inputs from the engine's own constants, display states and probe messages,
 * so it notices a source sentence that the tables no longer match.
 */
#include "pages/home/connection_surface_l10n.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <optional>
#include <vector>

#include "connection_rules/connection_texts.h"
#include "models/connectivity_probe_result.h"

namespace brisvale {
namespace {

// One localization object per language, shared by the tests below; both are constant, so no test
// can affect another through them.
const AppLocalizationsZh zh;
const AppLocalizationsEn en;

// Decodes explicitly as UTF-8, since the texts hold Chinese characters that a Latin-1 conversion
// would garble.
QString t(const char* utf8) { return QString::fromUtf8(utf8); }

struct Row {
  QString input;
  QString zhShown;
  QString enShown;
};

// Takes the localizer as a function pointer, so one row format serves the three functions that
// accept a plain string. The checks are EXPECT, so a failing row does not hide the ones after it,
// and the message names the language and the raw input.
void expectTable(const std::vector<Row>& rows, QString (*localize)(const AppLocalizations&, const QString&)) {
  for (const Row& row : rows) {
    EXPECT_EQ(localize(zh, row.input), row.zhShown) << "zh: " << row.input.toStdString();
    EXPECT_EQ(localize(en, row.input), row.enShown) << "en: " << row.input.toStdString();
  }
}

// The fallback line, expected wherever a text is missing, too long or too technical to show.
const QString kGenericZh = t("当前线路连接失败，可尝试切换线路");
const QString kGenericEn = t("This line failed to connect. Try switching lines.");

TEST(ConnectionSurfaceL10nTest, VpnConnectCopy) {
  // 47 characters plus the full stop make 48 UTF-16 units, and one more makes 49, so the two
  // strings sit on either side of the length limit. The assertion below guards that count, as the
  // boundary rows depend on it.
  const QString unknown48 = QString(47, u'测') + u'。';
  const QString unknown49 = unknown48 + u'测';
  ASSERT_EQ(unknown48.size(), 48);
  // Input is trimmed before it is matched, so " 正在启动 VPN… " finds its entry and pure whitespace
  // counts as no text. Chinese output is rewritten too: 节点 becomes 线路, and VPN or 隧道 becomes 连接.
  // The match on "native" is case-sensitive, as the pair of rows with "native" and "Native" shows.
  // After the test-line prefix the remainder is copied as it stands, so English output can still
  // hold Chinese.
  expectTable(
      {
          {t("  \t "), kGenericZh, kGenericEn},
          {t("节点配置下发较慢，请稍候…"), t("线路配置下发较慢，请稍候…"),
           t("Line setup is taking longer than usual…")},
          {t(" 正在启动 VPN… "), t("正在启动连接…"), t("Starting connection…")},
          {t("隧道已启动，正在验证…"), t("连接已启动，正在验证…"), t("Connection started, verifying…")},
          {t("已连接 · 中国线路可用"), t("已连接 · 国内线路可用"), t("Connected · China line available")},
          {t("安全测试模式已连接 · 隧道已启动，未接管全部流量"), t("安全测试模式已连接 · 连接已启动，未接管全部流量"),
           t("Safe test mode · connected, not routing all traffic")},
          {t("线路未就绪，可能未完成握手，请切换线路"), t("线路未就绪，请切换线路"),
           t("Line not ready. Switch lines.")},
          {t("VPN 启动失败，请重试或切换线路"), t("连接启动失败，请重试或切换线路"),
           t("Could not start connection. Retry or switch lines.")},
          {t("已取消连接"), t("已取消连接"), t("Connection cancelled")},
          // The test-line prefix: the rest is neither translated nor trimmed.
          {t("内测线路：正在配置线路…"), t("内测线路：正在配置线路…"), t("Test line: 正在配置线路…")},
          {t("Test line:DNS 解析异常"), t("内测线路：DNS 解析异常"), t("Test line: DNS 解析异常")},
          {t("未连接 · 选择线路后点击连接"), t("未连接 · 选择线路后点击连接"),
           t("Not connected · Pick a line, then tap Connect")},
          {t("连接失败"), t("连接失败"), t("Connection failed")},
          // Unknown: kept up to 48 units, the generic line from 49.
          {unknown48, unknown48, unknown48},
          {unknown49, kGenericZh, kGenericEn},
          {t("隧道 native 错误"), kGenericZh, kGenericEn},
          {t("隧道 Native 错误"), t("隧道 Native 错误"), t("隧道 Native 错误")},
          // Through the short failure texts.
          {t("旧连接尚未完全断开"), t("正在清理上一次连接，请稍候重试。"),
           t("Cleaning up the previous connection. Please wait and retry.")},
          // Backup-entry texts are translated only as notices.
          {t("正在连接线路…"), t("正在连接线路…"), t("正在连接线路…")},
          {t("当前入口连接失败，正在尝试备用入口 2/3…"), kGenericZh, kGenericEn},
      },
      &localizeVpnConnectCopy);
}

TEST(ConnectionSurfaceL10nTest, UserFacingStatusMessage) {
  struct Case {
    std::optional<QString> raw;
    QString zhShown;
    QString enShown;
  };
  // A missing message gives the generic line. A code such as pipe_unavailable becomes an
  // instruction to the user, and an unknown short sentence is kept but trimmed, here from "  服务繁忙
  // " to "服务繁忙".
  const std::vector<Case> cases = {
      {std::nullopt, kGenericZh, kGenericEn},
      {t("等待连接"), t("等待连接"), t("Waiting to connect")},
      {t("pipe_unavailable"), t("请重启 App 或电脑后再试。"), t("Restart the app or your computer, then try again.")},
      {t("国际线路出口不可用，请切换线路"), t("线路已连接，但暂时无法确认出口 IP。"),
       t("The line is connected, but exit IP could not be confirmed yet.")},
      {t("  服务繁忙  "), t("服务繁忙"), t("服务繁忙")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localizeUserFacingStatusMessage(zh, c.raw), c.zhShown);
    EXPECT_EQ(localizeUserFacingStatusMessage(en, c.raw), c.enShown);
  }
}

TEST(ConnectionSurfaceL10nTest, CandidateFallbackMessage) {
  // Forty digits exceed a 64-bit integer, which holds about 19, so the counter has to be handled
  // as text. Leading zeros are still dropped: 02/3 becomes 2/3 and 0/00 becomes 0/0.
  const QString many = QString(40, u'9');
  // This localizer returns an unknown sentence unchanged in both languages, where the connect copy
  // could fall back to the generic line. One full-width digit is enough to make the whole sentence
  // unknown.
  expectTable(
      {
          {t("当前入口连接失败，正在尝试备用入口 02/3…"), t("当前入口连接失败，正在尝试备用入口 2/3…"),
           t("Primary entry failed. Trying backup 2/3…")},
          {t("当前入口连接失败，正在尝试备用入口 0/00…"), t("当前入口连接失败，正在尝试备用入口 0/0…"),
           t("Primary entry failed. Trying backup 0/0…")},
          // Digits far beyond any integer are written back without overflow.
          {t("当前入口连接失败，正在尝试备用入口 ") + many + t("/1…"),
           t("当前入口连接失败，正在尝试备用入口 ") + many + t("/1…"),
           t("Primary entry failed. Trying backup ") + many + t("/1…")},
          {t("当前入口连接失败，正在尝试备用入口…"), t("当前入口连接失败，正在尝试备用入口…"),
           t("Primary entry failed. Trying backup…")},
          {t("VPN 隧道已启动，正在验证网络可用性…"), t("连接已启动，正在验证网络可用性…"),
           t("Connection started. Verifying network…")},
          {t("强制断开"), t("强制断开"), t("Force disconnect")},
          // Non-ASCII digits are no numbers here.
          {t("当前入口连接失败，正在尝试备用入口 ２/3…"), t("当前入口连接失败，正在尝试备用入口 ２/3…"),
           t("当前入口连接失败，正在尝试备用入口 ２/3…")},
          {t("别的句子"), t("别的句子"), t("别的句子")},
      },
      &localizeCandidateFallbackMessage);
}

// A blank notice stays empty here instead of becoming the generic line, so nothing is announced
// when there is nothing to say.
TEST(ConnectionSurfaceL10nTest, UserNotice) {
  const QString signInZh = t("请先登录后再连接。内测阶段暂不强制会员开通。");
  // This sentence has 59 units, more than the 48 an unknown text may have, hence the generic line
  // when it arrives under Chinese.
  const QString signInEn = t("Sign in to connect. Membership is not required during beta.");
  expectTable(
      {
          {t("   "), QString(), QString()},
          {t("请先登录后使用 VPN。内测阶段暂不强制会员开通。"), signInZh, signInEn},
          // Only the active language's sign-in notice is kept; the other one is a long text.
          {signInEn, kGenericZh, signInEn},
          {t("已通过备用入口连接成功"), t("已通过备用入口连接成功"), t("Connected via backup entry")},
          {t("节点配置下发较慢，请稍候…"), t("线路配置下发较慢，请稍候…"),
           t("Line setup is taking longer than usual…")},
          // Unchanged by the tables under Chinese, so read as a failure text: the generic line.
          {t("线路未就绪，请切换线路"), kGenericZh, t("Line not ready. Switch lines.")},
          {t("今晚维护"), t("今晚维护"), t("今晚维护")},
      },
      &localizeUserNotice);
}

TEST(ConnectionSurfaceL10nTest, DisplayStatusLine) {
  // A fixed instant passed in as the current time; just its distance to the request start matters,
  // so the result does not depend on the clock.
  const platform::UtcTime now = platform::UtcTime(std::chrono::seconds(1'800'000'000));
  VpnUiStatePatch configuring;
  configuring.phase = VpnConnectionPhase::requestingProfile;
  // Twenty seconds of waiting is already past the point where the ordinary text gives way to the
  // slow one.
  configuring.profileRequestStartedAt = now - std::chrono::seconds(20);
  const VpnUiState slow = VpnUiState::initial().copyWith(configuring);
  EXPECT_EQ(localizeDisplayStatusLine(zh, slow, now), t("线路配置下发较慢，请稍候…"));
  EXPECT_EQ(localizeDisplayStatusLine(en, slow, now), t("Line setup is taking longer than usual…"));
  // The initial state has no request start, and its default line is translated like any other
  // sentence.
  EXPECT_EQ(localizeDisplayStatusLine(en, VpnUiState::initial(), now),
            t("Not connected · Pick a line, then tap Connect"));
}

// Every sentence the engine writes that a table is meant to cover, taken from the engine's own
// texts (not retyped): a drift between the two copies shows as an untranslated sentence.
TEST(ConnectionSurfaceL10nTest, EverySentenceOfTheEngineIsTranslated) {
  namespace T = ConnectionTexts;
  // Collects source sentences from three places: the engine's constants, the default lines of four
  // phases and the probe's failure messages. A new engine sentence has to be added here by hand to
  // be covered.
  std::vector<QString> sentences = {
      T::preparingProfile.toString(),
      T::slowProfile.toString(),
      T::startingVpn.toString(),
      T::tunnelUpVerifying.toString(),
      T::verifying.toString(),
      T::connectedOutbound.toString(),
      T::connectedChina.toString(),
      T::connectedTesting.toString(),
      T::connectedSafeMode.toString(),
      T::profileTimeout.toString(),
      T::vpnStartFailed.toString(),
      T::cancelled.toString(),
      T::lineFailedTrySwitching.toString(),
      T::earlierTunnelStillUp.toString(),
      T::restartAppOrComputer.toString(),
      T::exitAddressUnconfirmed.toString(),
      T::switchStopFailedTunnelUp.toString(),
  };
  // The default status lines of the display states.
  for (const VpnConnectionPhase phase : {VpnConnectionPhase::idle, VpnConnectionPhase::requestingProfile,
                                         VpnConnectionPhase::connecting, VpnConnectionPhase::verifying}) {
    VpnUiStatePatch patch;
    patch.phase = phase;
    // Asks the state for its own line, so the text comes from the model and not from a copy in the
    // test.
    sentences.push_back(VpnUiState::initial().copyWith(patch).displayStatusLine());
  }
  // The probe's failure sentences.
  using Kind = ConnectivityProbeFailureKind;
  // The kind alone does not identify a case: externalUnreachable appears with an outbound and with
  // a domestic purpose, so both combinations are checked.
  for (const auto& [kind, purpose] :
       std::vector<std::pair<Kind, RoutePurpose>>{{Kind::dns, RoutePurpose::outbound},
                                                  {Kind::timeout, RoutePurpose::outbound},
                                                  {Kind::partialConnectivity, RoutePurpose::outbound},
                                                  {Kind::externalUnreachable, RoutePurpose::outbound},
                                                  {Kind::externalUnreachable, RoutePurpose::unknownCn},
                                                  {Kind::domesticTimeout, RoutePurpose::unknownCn}}) {
    ConnectivityProbeResult probe;
    probe.failureKind = kind;
    probe.routePurpose = purpose;
    sentences.push_back(legacyProbeUserMessage(probe));
  }
  for (const QString& sentence : sentences) {
    // It is enough here that the English output differs from the source; exact wording is the
    // business of the tables above.
    EXPECT_NE(localizeVpnConnectCopy(en, sentence), sentence) << sentence.toStdString();
  }
  // And the encoding: the generic line is 16 UTF-16 units (a build in the wrong code page
  // would read more).
  EXPECT_EQ(kGenericZh.size(), 16);
}

}  // namespace
}  // namespace brisvale
