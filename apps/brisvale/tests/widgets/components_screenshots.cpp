// Screenshots of the shared components, for a person to look at (label "screenshots"): a
// gallery page of every component, the confirmation dialog and a dismissible dialog, in both
// languages, at 1100 x 760 and 420 x 760, DPR 1 and 2. Every variant is also walked for labels
// that would read markup.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/vpn_root.h"
#include "platform/async/spawn.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/account_grouped_entries.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/compact_action_group.h"
#include "widgets/compact_faq.h"
#include "widgets/content_section_header.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/plain_label.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/status_pill.h"
#include "widgets/support_cards.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;

// Appends a header at the current end of the body, so the order of the calls is the order on the
// page.
QWidget* section(ScrollBody& body, const QString& title) {
  body.addWidget(new ContentSectionHeader(title));
  return nullptr;
}

// The gallery is split in three so that each part gets its own set of pictures. The cards part
// also serves as the page behind both dialogs.
enum class Part { cards, support, rows };

// Builds a fresh page for one language and one part on each call. The page is returned without a
// parent, so the caller has to take it over. Texts are picked while the widgets are made, which is
// why a page cannot switch language later and each variant needs a new one.
QWidget* gallery(const ShotLanguage& l, Part part) {
  auto* body = new ScrollBody(nullptr, 12);
  if (part == Part::cards) {
    section(*body, l.pick(QStringLiteral("卡片与按钮"), QStringLiteral("Cards and buttons")));
    auto* cardContent = new QWidget;
    auto* cardColumn = new QVBoxLayout(cardContent);
    // A Qt layout brings style margins of its own. Zero leaves the card's padding as the only
    // inset around the content.
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(8);
    cardColumn->addWidget(
        new ElidedLabel(l.pick(QStringLiteral("当前线路"), QStringLiteral("Current line")), AppTextStyle::titleMedium));
    auto* detail = new ElidedLabel(
        l.pick(QStringLiteral("香港 · 稳定线路，支持流媒体与日常浏览，延迟低且连接稳定，适合长时间使用。"),
               QStringLiteral("Hong Kong · a stable line for streaming and daily browsing, "
                              "low latency and steady for long sessions.")),
        AppTextStyle::bodySmall);
    // The text may wrap once; what a second line cannot hold is cut with an ellipsis. That shows
    // the wrapping and the wider line height in the narrow window as well.
    detail->setMaxLines(2);
    detail->setLineHeight(1.35);
    cardColumn->addWidget(detail);
    auto* pills = new QWidget;
    // A flow layout instead of a row: pills that do not fit the width move to the next row, with
    // gaps of 8 either way, so the long English labels do not force the card wider than the narrow
    // window.
    auto* pillFlow = new FlowLayout(pills, FlowLayout::Alignment::start, 8, 8);
    // One pill for each of four states, each with its own colour and icon, so that the tones can
    // be compared next to each other.
    pillFlow->addWidget(new StatusPill(l.pick(QStringLiteral("已连接"), QStringLiteral("Connected")),
                                       QColor::fromRgba(AppThemeTokens::kGreen), AppIcons::checkCircle));
    pillFlow->addWidget(new StatusPill(l.pick(QStringLiteral("验证中"), QStringLiteral("Verifying")),
                                       QColor::fromRgba(AppThemeTokens::kCyan), AppIcons::info));
    pillFlow->addWidget(new StatusPill(l.pick(QStringLiteral("部分可用"), QStringLiteral("Partially available")),
                                       QColor::fromRgba(AppThemeTokens::kAmber), AppIcons::warningAmber));
    pillFlow->addWidget(new StatusPill(l.pick(QStringLiteral("连接失败"), QStringLiteral("Failed")),
                                       QColor::fromRgba(AppThemeTokens::kRed), AppIcons::errorOutline));
    cardColumn->addWidget(pills);
    auto* tappableCard = new GlassCard(GlassCard::Kind::control, cardContent);
    // An action that does nothing is still an action: it makes the card count as tappable, so it
    // is drawn in that state.
    tappableCard->setAction([] {});
    body->addWidget(tappableCard);

    auto* bordered = new GlassCard(new PlainLabel(
        l.pick(QStringLiteral("边框颜色由调用方指定的卡片"), QStringLiteral("A card with the caller's border colour")),
        AppTextStyle::bodyMedium));
    // Replaces the hairline that a card has when no border colour is given.
    bordered->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 40));
    body->addWidget(bordered);
    // The same button twice: here with an action and an icon, and below with a text alone, so both
    // states are in one picture.
    body->addWidget(new PrimaryActionButton(
        l.pick(QStringLiteral("去登录"), QStringLiteral("Sign in")), [] {}, AppIcons::login));
    body->addWidget(new PrimaryActionButton(l.pick(QStringLiteral("正在连接…"), QStringLiteral("Connecting…"))));

    section(*body, l.pick(QStringLiteral("空状态"), QStringLiteral("Empty state")));
    // The card takes its title, message and icon and no action, as there is nothing to tap where a
    // list is empty.
    body->addWidget(new EmptyStateCard(
        l.pick(QStringLiteral("暂无公告"), QStringLiteral("No announcements")),
        l.pick(QStringLiteral("有新公告时会显示在这里。"), QStringLiteral("New announcements will show up here.")),
        AppIcons::inbox));
  }

  if (part == Part::support) {
    section(*body, l.pick(QStringLiteral("帮助中心"), QStringLiteral("Help centre")));
    // The hero card's English title is a good deal longer than the Chinese one, so the two
    // languages test its width differently.
    body->addWidget(new SupportBrandHeroCard(
        l.pick(QStringLiteral("Orvanta 帮助中心"), QStringLiteral("Tarnwick Global Help Centre")),
        l.pick(QStringLiteral("常见问题、联系客服与问题反馈，都可以在这里找到。"),
               QStringLiteral("Answers, contact options and feedback, all in one place."))));
    // The five texts go in as one group, followed by two callbacks. The first callback is set but
    // does nothing, and the second is left empty.
    body->addWidget(new SupportContactCard(
        {l.pick(QStringLiteral("联系客服"), QStringLiteral("Contact support")),
         l.pick(QStringLiteral("遇到连接问题时，提交工单并附上诊断信息，我们会尽快处理。"),
                QStringLiteral(
                    "Having trouble connecting? Submit a ticket with diagnostics and we will get back to you.")),
         l.pick(QStringLiteral("工作日平均 2 小时内回复"), QStringLiteral("Average reply within 2 hours on weekdays")),
         l.pick(QStringLiteral("提交工单并附带诊断报告"), QStringLiteral("Submit a ticket with the diagnostic report")),
         l.pick(QStringLiteral("发送邮件"), QStringLiteral("Send e-mail"))},
        [] {}, {}));
    // Two questions, so the picture has an open tile, a closed one and the divider between them.
    auto* faq = new CompactFaqList(
        {{l.pick(QStringLiteral("为什么连接后部分网站打不开？"),
                 QStringLiteral("Why do some sites not open once connected?")),
          l.pick(QStringLiteral("部分线路只保证国内访问，请切换到国际线路后重试。"),
                 QStringLiteral("Some lines only cover domestic sites. Switch to an international line and retry."))},
         {l.pick(QStringLiteral("如何切换线路？"), QStringLiteral("How do I switch lines?")),
          l.pick(QStringLiteral("在主页点击当前线路卡片即可选择其他线路。"),
                 QStringLiteral("Tap the current line card on the home screen to pick another line."))}});
    // The tiles exist as soon as the list is constructed, so one can be opened before the page is
    // shown. Tiles start closed; without this line no answer would be in the picture. The call to
    // first() relies on the list having items.
    faq->tiles().first()->setExpanded(true);
    body->addWidget(faq);
  }

  if (part == Part::rows) {
    section(*body, l.pick(QStringLiteral("法律与合规"), QStringLiteral("Legal & compliance")));
    // The three rows differ in their second line: a short one, none at all (an empty QString), and
    // one long enough to show how a row copes with text that does not fit the narrow window.
    body->addWidget(new CompactActionGroup(
        {new CompactActionRow(
             AppIcons::privacyTip, l.pick(QStringLiteral("隐私政策"), QStringLiteral("Privacy policy")),
             l.pick(QStringLiteral("了解我们如何收集与使用数据"), QStringLiteral("How we collect and use data")), [] {},
             AppIcons::openInNew),
         new CompactActionRow(
             AppIcons::description, l.pick(QStringLiteral("服务条款"), QStringLiteral("Terms of service")), QString(),
             [] {}, AppIcons::openInNew),
         new CompactActionRow(
             AppIcons::supportAgent, l.pick(QStringLiteral("帮助与支持"), QStringLiteral("Help & support")),
             l.pick(
                 QStringLiteral("客服联系方式与常见问题，包括工单、邮件、常见连接问题的排查步骤以及诊断报告的导出方法"),
                 QStringLiteral("Contact and FAQs, with tickets, e-mail, the steps for common connection problems and "
                                "how to export the diagnostic report")),
             [] {}, AppIcons::chevronRight)}));

    section(*body, l.pick(QStringLiteral("账户"), QStringLiteral("Account")));
    // The first entry has a detail text and an action; the second has neither, which shows how an
    // entry looks when it holds only its icon and title.
    body->addWidget(new AccountGroupedEntries(
        {new AccountGroupedEntry(
             AppIcons::shield, l.pick(QStringLiteral("账户安全"), QStringLiteral("Account security")),
             l.pick(QStringLiteral("修改密码与登录保护"), QStringLiteral("Password and sign-in protection")), [] {},
             true),
         new AccountGroupedEntry(AppIcons::info, l.pick(QStringLiteral("邀请好友"), QStringLiteral("Invite friends")),
                                 QString(), {}, false)}));
  }

  // The scaffold gets the bar and the body here, so the pictures show the parts under a real app
  // bar and on the app's background.
  return new GradientScaffold(new AppBar(l.pick(QStringLiteral("组件一览"), QStringLiteral("Components"))), body);
}

// Passed to every capture below as its check. Comparing with an empty list, rather than asking
// whether the result is empty, makes a failure print the labels at fault.
void expectPlainText(testing::ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

TEST(ComponentsScreenshots, Gallery) {
  // The first of each pair becomes part of the picture's name, so it has to differ from the others
  // and from the two dialog names below.
  const std::pair<const char*, Part> parts[] = {
      {"cards", Part::cards}, {"support", Part::support}, {"rows", Part::rows}};
  for (const auto& [name, part] : parts) {
    // The init capture copies the part under its own name, because C++17 does not let a lambda
    // capture a structured binding directly.
    testing::captureScreens(
        QStringLiteral("widgets"), QString::fromLatin1(name),
        [part = part](const ShotLanguage& l) {
          // The page factory is called after this lambda has returned, so it holds copies of the
          // language and the part; a reference to the parameter could be dangling by then. The two
          // empty members mean that this scene needs nothing beyond its home page.
          return testing::ScreenshotScene{[l, part](auto&) { return gallery(l, part); }, {}, {}};
        },
        expectPlainText);
  }
}

TEST(ComponentsScreenshots, ConfirmationDialog) {
  testing::captureScreens(
      QStringLiteral("widgets"), QStringLiteral("confirm-dialog"),
      [](const ShotLanguage& l) {
        testing::ScreenshotScene scene;
        // The cards part lies behind the dialog, so the picture also shows how the barrier covers
        // a page full of content.
        scene.home = [l](auto&) { return gallery(l, Part::cards); };
        // The dialog needs the root of a running screen, which exists only once the scene has
        // started. That is why it opens here and not in the page factory.
        scene.afterStart = [l](testing::ScreenHarness& screen) {
          // The dialog's task is handed to spawn and its answer is not awaited here: no one
          // presses a button, so waiting for one would never end and the open dialog could not be
          // captured.
          platform::spawn(
              AppConfirmDialog::show(&screen.root(),
                                     l.pick(QStringLiteral("关闭 Orvanta？"), QStringLiteral("Close Tarnwick Global?")),
                                     l.pick(QStringLiteral("最小化后连接会在后台继续运行；退出应用会先断开当前连接。"),
                                            QStringLiteral("Minimised, the connection keeps running in the "
                                                           "background; exiting disconnects it first.")),
                                     l.pick(QStringLiteral("最小化到后台"), QStringLiteral("Minimise")),
                                     l.pick(QStringLiteral("取消"), QStringLiteral("Cancel")),
                                     l.pick(QStringLiteral("退出应用"), QStringLiteral("Exit"))),
              QStringLiteral("screenshot dialog"));
        };
        return scene;
      },
      expectPlainText);
}

// Like the confirmation above, but with a box put together by hand and shown through
// showAppDialog, so that the general dialog is covered too.
TEST(ComponentsScreenshots, DismissibleDialog) {
  testing::captureScreens(
      QStringLiteral("widgets"), QStringLiteral("dismissible-dialog"),
      [](const ShotLanguage& l) {
        testing::ScreenshotScene scene;
        scene.home = [l](auto&) { return gallery(l, Part::cards); };
        scene.afterStart = [l](testing::ScreenHarness& screen) {
          // The box takes a title, a message and a list of actions. The two actions differ in
          // their value and in their style, so both kinds of button are in the picture.
          auto* box = new AppDialogBox(
              l.pick(QStringLiteral("确认选择"), QStringLiteral("Confirm location")),
              l.pick(QStringLiteral("该线路正在维护中，连接可能不稳定。"),
                     QStringLiteral("This line is under maintenance; the connection may be unstable.")),
              {{l.pick(QStringLiteral("取消"), QStringLiteral("Cancel")), false, "text", std::nullopt, QString()},
               {l.pick(QStringLiteral("继续"), QStringLiteral("Continue")), true, "filled", std::nullopt, QString()}});
          // The barrier is the dismissible one, which the confirmation does not ask for. As there,
          // the result is not awaited, so the dialog is still open after this call.
          platform::spawn(showAppDialog(&screen.root(), box, DialogBarrier::dismissible), QStringLiteral("dialog"));
        };
        return scene;
      },
      expectPlainText);
}

}  // namespace
}  // namespace brisvale
