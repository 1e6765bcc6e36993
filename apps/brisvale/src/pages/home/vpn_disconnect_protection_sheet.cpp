/*
 * Supplies the texts of the protection sheet, turns them into a column of labels and shows that
 * column as a bottom sheet. The text list drives the layout by position, so texts and content
 * builder have to change together.
 */
#include "pages/home/vpn_disconnect_protection_sheet.h"

#include <QPointer>
#include <QVBoxLayout>

#include "widgets/app_theme_tokens.h"
#include "widgets/bottom_sheet_body.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"

namespace brisvale {

QStringList vpnDisconnectProtectionTexts() {
  // Index 0 becomes the title, 1 to 3 the body and 4 onwards the small muted notes. Inserting a
  // text before the notes shifts that split.
  return {
      QStringLiteral("关于断线与系统 VPN 保护"),
      QStringLiteral(
          "Orvanta 只能管理本应用发起的 VPN 连接。在切换节点、重连或连接异常时，系统可能会短暂恢复本机默认网络，"
          "部分应用在这段时间内可能走本机网络。"),
      QStringLiteral("若希望降低「未走 VPN」的窗口，请在 Android 系统设置中为该 VPN 配置："),
      QStringLiteral("1. 始终开启 VPN（Always-on VPN）\n2. 阻止无 VPN 连接（Block connections without VPN）\n\n"
                     "不同品牌手机的菜单名称可能略有差异。"),
      QStringLiteral("开启后，若 VPN 未连接，部分应用可能暂时无法联网，这通常是系统的保护行为。"),
      QStringLiteral(
          "任何 VPN 应用都无法替代系统策略单独承诺「绝不暴露真实 IP」或「完全匿名」；请结合自身场景评估风险。"),
  };
}

QWidget* makeVpnDisconnectProtectionContent() {
  const QStringList texts = vpnDisconnectProtectionTexts();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("protectionSheet"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* title = new ElidedLabel(texts[0], AppTextStyle::titleLarge, content);
  QFont font = title->font();
  font.setWeight(QFont::ExtraBold);
  title->setFont(font);
  column->addWidget(title);
  for (int i = 1; i < texts.size(); ++i) {
    // With six texts, i = 4 and i = 5 are the notes.
    const bool note = i >= 4;
    auto* label = new ElidedLabel(texts[i], note ? AppTextStyle::bodySmall : AppTextStyle::bodyMedium, content);
    label->setLineHeight(1.45);
    // The text with the two settings contains "\n\n"; this setting is for such a blank line, which
    // separates the settings from the remark on menu names.
    label->setKeepsEmptyLine(true);
    if (note) label->setColour(AppThemeTokens::mutedText());
    column->addWidget(label);
  }
  return content;
}

QCoro::Task<void> showVpnDisconnectProtectionSheet(const QWidget* context) {
  // `context` is read only here, before the wait, so the coroutine does not need it to outlive the
  // sheet.
  QPointer<OverlayHost> host = OverlayHost::of(context);
  // With no overlay host, the task completes at once and nothing is shown.
  if (!host) co_return;
  QCoro::Task<QVariant> closed = host->showBottomSheet(new BottomSheetBody(makeVpnDisconnectProtectionContent()));
  // The sheet's result is dropped; callers learn only that it has closed.
  co_await closed;
}

}  // namespace brisvale
