/*
 * Holds the help centre's wording in Chinese and English and the rule for what the sign-in state
 * changes on screen. Both functions are pure: they build a fresh value from their argument, and
 * HelpCenterPage copies it into its widgets whenever the language or the sign-in state changes.
 */
#include "pages/support/help_center_texts.h"

#include "widgets/app_icons.h"

namespace brisvale {

namespace {

// Takes both languages side by side, so a text cannot be added in one and forgotten in the other.
QString pick(bool zh, const char16_t* chinese, const char16_t* english) {
  return QString::fromUtf16(zh ? chinese : english);
}

}  // namespace

// Fields are filled one by one, and a field left out would simply stay an empty string with no
// compile error.
HelpCenterTexts helpCenterTexts(bool zh) {
  HelpCenterTexts t;
  t.title = pick(zh, u"帮助与反馈", u"Help & feedback");
  t.backLabel = pick(zh, u"返回", u"Back");
  t.heroTitle = pick(zh, u"安全连接全球，畅享无界网络", u"Connect securely, browse freely");
  t.heroSubtitle = pick(zh, u"Orvanta帮助您选择更稳定、更干净的线路，覆盖多地节点与专属方案。",
                        u"Tarnwick helps you reach a cleaner, more stable connection with locations worldwide.");
  t.contactTitle = pick(zh, u"联系客服", u"Contact support");
  t.contactBody = pick(zh, u"连接或账户问题可提交工单，客服团队通常在 24 小时内回复。",
                       u"Submit a ticket for connection or account issues. Our team usually replies within 24 hours.");
  t.contactBadge = pick(zh, u"7×24 小时受理", u"24/7 ticket intake");
  t.onlineSupport = pick(zh, u"在线客服", u"Online support");
  t.emailSupport = pick(zh, u"邮件支持", u"Email support");
  t.mailFailure = pick(zh, u"无法打开帮助与支持页面", u"Could not open help page");
  t.faqHeading = pick(zh, u"常见问题", u"FAQs");
  // Question and answer are paired by position, and both languages share one order. The longer
  // English answers are adjacent literals joined by the compiler, so the space at the end of a
  // piece is needed: without it "connect, " and "and manage" would run together.
  t.faqs = {
      {pick(zh, u"什么是Orvanta？", u"What is Tarnwick Global?"),
       pick(zh, u"Orvanta是一款安全连接应用，提供公共线路与专属线路。选择地区后即可连接，套餐与订单可在应用内管理。",
            u"Tarnwick Global is a secure connection app with shared and dedicated lines. Pick a location, connect, "
            u"and manage plans from the app.")},
      {pick(zh, u"连接失败怎么办？", u"What if connection fails?"),
       pick(zh, u"可以先重试连接；如果仍失败，切换另一条线路。国内线路不保证 Google / YouTube 等境外服务可用。",
            u"Retry first. If it still fails, switch to another line. China lines may not support Google, YouTube, "
            u"and other overseas services.")},
      {pick(zh, u"为什么会显示「验证中」？", u"Why does it say \"Verifying\"?"),
       pick(zh, u"应用会先建立连接，再确认线路真的可用。只有验证成功后才会显示已连接。",
            u"The app establishes a connection first, then checks that the line really works. \"Connected\" appears "
            u"only after verification succeeds.")},
  };
  t.moreHeading = pick(zh, u"更多帮助", u"More help");
  // Title first, then subtitle, as HelpCenterRowTexts declares them; swapping the two would still
  // compile.
  t.announcements = {pick(zh, u"官方公告", u"Announcements"),
                     pick(zh, u"维护通知与服务说明", u"Maintenance notices and service updates")};
  t.submitTicket = {pick(zh, u"提交工单", u"Submit ticket"),
                    pick(zh, u"向客服描述连接或账户问题", u"Describe a connection or account issue")};
  t.myTickets = {pick(zh, u"我的工单", u"My tickets"),
                 pick(zh, u"查看处理进度与官方回复", u"Track progress and official replies")};
  t.diagnostics = {pick(zh, u"诊断与日志", u"Diagnostics & logs"),
                   pick(zh, u"复制或分享脱敏诊断信息", u"Copy or share redacted diagnostic info")};
  t.about = {pick(zh, u"关于Orvanta", u"About Tarnwick"),
             pick(zh, u"版本信息、法律条款与客服支持", u"Version, legal terms, and support")};
  t.signInHint =
      pick(zh, u"提交工单和查看我的工单需要先登录账户。", u"Sign in to submit tickets or view your tickets.");
  return t;
}

HelpCenterSignInView helpCenterSignInView(SignInState state) {
  // Tests for signedOut alone, so any other state, an unresolved one included, gives the chevron
  // and no hint. The lock and the hint thus appear and vanish together.
  const bool signedOut = state == SignInState::signedOut;
  return {signedOut ? AppIcons::lock : AppIcons::chevronRight, signedOut};
}

}  // namespace brisvale
