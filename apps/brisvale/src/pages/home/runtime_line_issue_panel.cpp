/*
 * Shows the warning card for a tunnel that still runs while the local checks fail, with four ways
 * to go on. The constructor builds the whole card with empty texts and gives each button its
 * action; setTexts later fills in the wording that runtimeLineIssueTexts picked for a language.
 * The panel takes no decision itself: when it appears and what the actions do is up to its owner.
 */
#include "pages/home/runtime_line_issue_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/primary_action_button.h"
#include "widgets/variant_button.h"

namespace brisvale {

RuntimeLineIssueTexts runtimeLineIssueTexts(const AppLocalizations& l10n) {
  // Both strings are converted before zhOrEn chooses between them, the Chinese from a UTF-16
  // literal and the English from UTF-8.
  auto pick = [&l10n](const char16_t* zh, const char* en) {
    return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf8(en));
  };
  // The values fill RuntimeLineIssueTexts by position. All six fields are QString, so a swapped
  // pair would still compile and put the wrong label on a button, such as the disconnect text on
  // the reconnect button.
  return {
      pick(u"线路异常", "Line issue"),
      pick(
          u"连接隧道仍在运行，但本机网络探测未通过。应用不会自动断开连接，以免在未开启系统断线保护时短暂恢复本机网络。",
          "The connection tunnel is still running, but local network checks failed. We will not disconnect "
          "automatically to avoid briefly exposing your local network without kill-switch protection."),
      pick(u"重连当前线路", "Reconnect this line"),
      pick(u"切换线路", "Switch line"),
      pick(u"主动断开连接", "Disconnect"),
      pick(u"查看断线保护说明", "About kill-switch protection")};
}

RuntimeLineIssuePanel::RuntimeLineIssuePanel(RuntimeLineIssueActions actions, QWidget* parent) : QWidget(parent) {
  const QColor amber = QColor::fromRgba(AppThemeTokens::kAmber);
  auto* content = new QWidget;
  title_ = new ElidedLabel(QString(), AppTextStyle::titleMedium, content);
  // The font is copied, changed and set back, so only the weight differs from the titleMedium
  // style.
  QFont titleFont = title_->font();
  titleFont.setWeight(QFont::ExtraBold);
  title_->setFont(titleFont);
  title_->setColour(amber);
  text_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, content);
  text_->setLineHeight(1.4);
  // The buttons take over the actions by move and the panel keeps no copy, so a different action
  // needs a new panel.
  reconnect_ = new PrimaryActionButton(QString(), std::move(actions.reconnect), AppIcons::restartAlt, content);
  reconnect_->setObjectName(QStringLiteral("lineIssue.reconnect"));
  switchLine_ = new VariantButton(QString(), "outlined", std::move(actions.switchLine), AppIcons::swapHoriz, content);
  switchLine_->setObjectName(QStringLiteral("lineIssue.switchLine"));
  disconnect_ =
      new VariantButton(QString(), "outlined", std::move(actions.disconnect), AppIcons::powerSettings, content);
  disconnect_->setObjectName(QStringLiteral("lineIssue.disconnect"));
  about_ = new VariantButton(QString(), "text", std::move(actions.aboutProtection), AppIcons::shield, content);
  about_->setObjectName(QStringLiteral("lineIssue.aboutProtection"));
  about_->setIconSize(QSize(20, 20));

  // This layout has no parent until column->addLayout takes it over; its widgets are already
  // created as children of `content`.
  auto* heading = new QHBoxLayout;
  heading->setContentsMargins(0, 0, 0, 0);
  heading->setSpacing(10);
  heading->addWidget(new IconLabel(AppIcons::warningAmber, 28, amber, content), 0, Qt::AlignVCenter);
  heading->addWidget(title_, 1, Qt::AlignVCenter);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addLayout(heading);
  column->addWidget(text_);
  column->addWidget(reconnect_);
  column->addWidget(switchLine_);
  column->addWidget(disconnect_);
  // The left alignment keeps this button at its own width, while the three above stretch across
  // the column.
  column->addWidget(about_, 0, Qt::AlignLeft);

  auto* card = new GlassCard(content, GlassCard::kDefaultPadding, this);
  // The border uses the same amber as the title and icon, with its opacity lowered.
  card->setBorderColour(AppThemeTokens::withOpacity(amber, 45));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void RuntimeLineIssuePanel::setTexts(const RuntimeLineIssueTexts& texts) {
  // Unchanged texts return before any label is touched, so callers may pass the same texts
  // repeatedly.
  if (texts == texts_) return;
  texts_ = texts;
  title_->setText(texts.title);
  text_->setText(texts.text);
  reconnect_->setLabel(texts.reconnect);
  switchLine_->setLabel(texts.switchLine);
  disconnect_->setLabel(texts.disconnect);
  about_->setLabel(texts.aboutProtection);
}

}  // namespace brisvale
