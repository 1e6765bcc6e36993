/*
 * Builds the About screen as one scrolling column of cards, then keeps two parts of it live: the
 * package name row and the update card. The constructor creates the widgets once, subscribes to
 * the language and starts reading the package name. A check runs from the button through
 * checkForUpdate into updateResult_, and applyUpdateSection turns that, checking_ and zh_ into
 * what the card shows. The two coroutines that wait, loadPackageName and checkForUpdate, ask a
 * ShownGuard after the wait before they touch the page. Addresses go out through openLink, other
 * screens through the Navigator.
 */
#include "pages/support/about_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "config/app_release_metadata.h"
#include "config/build_settings.h"
#include "l10n/app_locale_provider.h"
#include "pages/legal_compliance_entries.h"
#include "pages/page_factories.h"
#include "pages/support/about_update_check.h"
#include "pages/support/about_view.h"
#include "pages/support/support_page_parts.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "services/app_config.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/compact_action_group.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_disc.h"
#include "widgets/link_opener.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/scroll_body.h"
#include "widgets/selectable_text_block.h"
#include "widgets/shown_guard.h"
#include "widgets/tappable.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// One width for all rows lines the values up: with the row's spacing of 8, a value starts 108 + 8
// = 116 pixels from the row's left edge.
constexpr int kInfoLabelWidth = 108;
const QColor kOrange = QColor::fromRgba(AppThemeTokens::kAmber);  // as on the security screen

// Without a colour the label keeps the one it has by itself. It is returned without a parent; the
// layout it is added to gives it one.
ElidedLabel* label(const QString& text, AppTextStyle style, std::optional<QColor> colour = std::nullopt) {
  auto* l = new ElidedLabel(text, style);
  if (colour) l->setColour(*colour);
  return l;
}

ElidedLabel* sectionTitle(const QString& text) {
  return label(text, AppTextStyle::labelLarge, AppThemeTokens::mutedText());
}

// The label in a muted column of fixed width, the value beside it as selectable text.
QWidget* infoRow(const QString& name, SelectableTextBlock* value) {
  // Adding to the row's layout makes the row the parent of both widgets, so it deletes `value`
  // with itself. A caller may keep the pointer only as long as the row lives.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(8);
  ElidedLabel* labelColumn = label(name, AppTextStyle::bodySmall, AppThemeTokens::mutedText());
  labelColumn->setFixedWidth(kInfoLabelWidth);
  // Top alignment keeps the label level with the first line when the value is taller than the
  // label.
  layout->addWidget(labelColumn, 0, Qt::AlignTop);
  layout->addWidget(value, 1);
  return row;
}

// For values that stay as built. A value that changes later goes through the other overload, whose
// caller keeps the text block.
QWidget* infoRow(const QString& name, const QString& value) { return infoRow(name, new SelectableTextBlock(value)); }

// A card whose header row opens and closes its body (collapsed at first).
class CollapsibleCard final : public QWidget {
 public:
  // `body` must not be null: the tap action, the hiding and the layout below all use it unchecked.
  CollapsibleCard(const QString& title, const QString& subtitle, QWidget* body) : body_(body) {
    auto* header = new Tappable;
    setAutomationKey(*header, u"about.diagnosticDetails");
    header->setCornerRadius(AppThemeTokens::kCardRadius);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* texts = support_parts::column({label(title, AppTextStyle::titleMedium),
                                         label(subtitle, AppTextStyle::bodySmall, AppThemeTokens::mutedText())},
                                        4);
    // Lets presses on the texts fall through to the header, so that a tap on the title counts as a
    // tap on the Tappable.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow_ = new IconLabel(AppIcons::expandMore, 22, AppThemeTokens::mutedText());
    headerLayout->addWidget(texts, 1);
    headerLayout->addWidget(arrow_, 0, Qt::AlignVCenter);
    // The body's own hidden state is the only record of open or closed. isVisibleTo asks whether
    // the body would show if the card did, so the answer holds even while an ancestor is hidden.
    // On the first tap it is false and the card opens.
    header->setAction([this] { setExpanded(!body_->isVisibleTo(this)); });
    // An explicit hide outlasts the showing of the parent, so the card starts collapsed, in step
    // with the expandMore glyph set above.
    body_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlassCard(support_parts::column({header, body_}, 8)));
  }

  // Sets body and arrow together; changing the body's visibility elsewhere would leave the glyph
  // pointing the wrong way.
  void setExpanded(bool expanded) {
    setShown(*body_, expanded);
    arrow_->setGlyph(expanded ? AppIcons::expandLess : AppIcons::expandMore);
  }

 private:
  QWidget* body_;
  IconLabel* arrow_;
};

CompactActionRow* linkRow(char16_t icon, const QString& title, const QString& subtitle, QStringView key,
                          TapAction action) {
  // The trailing icon follows from the leading one: a contentCopy row repeats contentCopy, since
  // it acts in place, and a row such as AppIcons::language gets the chevron.
  auto* row = new CompactActionRow(icon, title, subtitle, std::move(action),
                                   icon == AppIcons::contentCopy ? AppIcons::contentCopy : AppIcons::chevronRight);
  setAutomationKey(*row, key);
  return row;
}

// The diagnostic card and the website row both take their address from here, so they show the same
// one.
QString legalBase() { return LegalComplianceEntries::legalAddress(QString()); }
QString supportMail() { return BuildSettings::text(BuildSettings::supportMail); }

// The emblem, the name, the slogan and the version, centred.
QWidget* aboutHeader(const QString& version, const QString& build) {
  auto* emblem = new IconDisc(64, AppIcons::publicGlobe, 34, Qt::white);
  emblem->setGradient({{0.0, AppThemeTokens::secondAccent()}, {1.0, AppThemeTokens::accent()}});
  auto* headerBox = support_parts::column(
      {emblem, label(QStringLiteral("Orvanta-tarnwick"), AppTextStyle::titleLarge),
       label(QStringLiteral("安全、稳定的网络连接服务"), AppTextStyle::bodyMedium, AppThemeTokens::mutedText()),
       label(QStringLiteral("v%1 (%2)").arg(version, build), AppTextStyle::bodySmall, AppThemeTokens::mutedText())},
      8);
  // An aligned item gets its preferred size instead of the full width of the column, which centres
  // the emblem.
  headerBox->layout()->setAlignment(emblem, Qt::AlignHCenter);
  // The labels do fill the width, so their text is centred inside them. This finds them because
  // column() has already placed them under headerBox; a label added after this loop has to be
  // centred on its own.
  for (auto* text : headerBox->findChildren<ElidedLabel*>()) text->setAlignment(Qt::AlignHCenter);
  return headerBox;
}

// The technical addresses, collapsed at first.
QWidget* diagnosticDetailsCard() {
  // The column needs no spacing because each infoRow brings margins of 4 above and below, which
  // leaves 4 + 4 = 8 pixels between rows.
  return new CollapsibleCard(
      QStringLiteral("诊断详情"), QStringLiteral("技术环境信息（一般用户可忽略）"),
      support_parts::column({infoRow(QStringLiteral("API Base URL"), AppConfig::resolveBaseUrl()),
                             infoRow(QStringLiteral("LEGAL_SITE_BASE"), legalBase())},
                            0));
}

}  // namespace

// packageName_ starts as the build's identifier, so the row and the copied facts have a value
// before the read ends and when it fails. `package` is held by reference across that read and has
// to outlive it.
AboutPage::AboutPage(platform::ProviderContainer& container, PackageInfoSource& package, QWidget* parent)
    : QWidget(parent),
      container_(container),
      packageName_(BuildSettings::text(BuildSettings::packageName)),
      watcher_(container) {
  setObjectName(QStringLiteral("aboutPage"));
  const std::shared_ptr<const AppReleaseMetadata> release = AppReleaseMetadata::instance();
  const QString version = release->version();
  const QString build = release->build();

  // These calls set packageValue_ and the update card's pointers, so they come before the
  // subscription and the read at the end of the constructor.
  QWidget* headerBox = aboutHeader(version, build);
  QWidget* facts = buildFacts(version, build, release->channel());
  QWidget* details = diagnosticDetailsCard();
  QWidget* updateCard = buildUpdateCard(version, build);
  QWidget* legal = buildLegalGroup();
  QWidget* support = buildSupportGroup();

  ScrollBody* scroll = support_parts::widthPaddedScrollBody();
  scroll->addWidget(new GlassCard(headerBox));
  scroll->addWidget(sectionTitle(QStringLiteral("应用信息")));
  scroll->addWidget(new GlassCard(facts));
  scroll->addWidget(details);
  scroll->addWidget(sectionTitle(QStringLiteral("版本与更新")));
  scroll->addWidget(updateCard);
  scroll->addWidget(sectionTitle(QStringLiteral("法律与合规")));
  scroll->addWidget(legal);
  scroll->addWidget(sectionTitle(QStringLiteral("支持")));
  scroll->addWidget(support);

  auto* appBar = new AppBar(QStringLiteral("关于Orvanta"));
  appBar->setBackLabel(QStringLiteral("返回"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar, scroll, QMargins()));

  // The callback ends in applyUpdateSection, which uses the update card's widgets without null
  // checks, so buildUpdateCard must have run. A result already on screen is worded again in the
  // new language without another check.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    zh_ = isZh(*l10n);
    applyUpdateSection();
  });
  // The constructor does not wait for the read; loadPackageName replaces the text in packageValue_
  // when it succeeds.
  platform::spawn(loadPackageName(package), QStringLiteral("read the package name"));
}

// Only the package name's text block is kept in a member, because it is the one fact here that can
// change after the page is built.
QWidget* AboutPage::buildFacts(const QString& version, const QString& build, const QString& channel) {
  packageValue_ = new SelectableTextBlock(packageName_);
  packageValue_->setObjectName(QStringLiteral("about.packageName"));
  auto* facts =
      support_parts::column({infoRow(QStringLiteral("版本名称"), version), infoRow(QStringLiteral("构建号"), build),
                             infoRow(QStringLiteral("构建类型"), QStringLiteral("Release")),
                             infoRow(QStringLiteral("包名"), packageValue_), infoRow(QStringLiteral("渠道"), channel)},
                            0);
  return facts;
}

// The labels start empty; applyUpdateSection is what fills them and decides which are shown.
QWidget* AboutPage::buildUpdateCard(const QString& version, const QString& build) {
  checkButton_ =
      new VariantButton(QStringLiteral("检查更新"), "filled",
                        asyncTapAction([this] { return checkForUpdate(); }, QStringLiteral("check for updates")));
  setAutomationKey(*checkButton_, u"about.checkUpdate");
  headline_ = label(QString(), AppTextStyle::titleMedium);
  headline_->setObjectName(QStringLiteral("about.updateHeadline"));
  message_ = label(QString(), AppTextStyle::bodySmall, AppThemeTokens::mutedText());
  message_->setObjectName(QStringLiteral("about.updateMessage"));
  latest_ = label(QString(), AppTextStyle::bodyMedium);
  latest_->setObjectName(QStringLiteral("about.latestVersion"));
  notes_ = label(QString(), AppTextStyle::bodyMedium);
  notes_->setObjectName(QStringLiteral("about.releaseNotes"));
  expiry_ = label(QString(), AppTextStyle::bodySmall, AppThemeTokens::mutedText());
  expiry_->setObjectName(QStringLiteral("about.expiry"));
  // Has no action yet: applyUpdateSection sets one whenever it shows the button.
  openUpdate_ = new VariantButton(QStringLiteral("前往更新"), "outlined");
  setAutomationKey(*openUpdate_, u"about.openUpdate");
  // The divider sits in the same box as the result, so hiding the box leaves no stray line under
  // the button.
  resultBox_ = support_parts::column({new Divider, headline_, message_, latest_, notes_, expiry_, openUpdate_}, 8);
  return new GlassCard(support_parts::column(
      {infoRow(QStringLiteral("当前版本"), QStringLiteral("%1 (%2)").arg(version, build)), checkButton_, resultBox_},
      12));
}

QWidget* AboutPage::buildLegalGroup() {
  // Built ahead of the list because its icon is recoloured, which sets it apart from the plain
  // links; it still comes last in the group.
  auto* deletion = linkRow(AppIcons::personRemove, QStringLiteral("账号删除"), QStringLiteral("永久删除账号与相关数据"),
                           u"about.accountDeletion", [this] { openAccountDeletion(); });
  deletion->leadingIcon().setColour(kOrange);
  return new CompactActionGroup(
      {linkRow(AppIcons::privacyTip, QStringLiteral("隐私政策"), QString(), u"about.privacy",
               [this] {
                 // The address is worked out at the tap, not when the row is built.
                 openLink(LegalComplianceEntries::legalAddress(QStringLiteral("/privacy")),
                          QStringLiteral("无法打开隐私政策页面"));
               }),
       linkRow(AppIcons::description, QStringLiteral("服务条款"), QString(), u"about.terms",
               [this] {
                 openLink(LegalComplianceEntries::legalAddress(QStringLiteral("/terms")),
                          QStringLiteral("无法打开服务条款页面"));
               }),
       linkRow(AppIcons::supportAgent, QStringLiteral("帮助与支持"), QString(), u"about.support",
               [this] {
                 openLink(LegalComplianceEntries::legalAddress(QStringLiteral("/support")),
                          QStringLiteral("无法打开帮助与支持页面"));
               }),
       deletion});
}

QWidget* AboutPage::buildSupportGroup() {
  return new CompactActionGroup(
      {linkRow(AppIcons::language, QStringLiteral("官方网站"), legalBase(), u"about.website",
               [this] { openLink(legalBase(), QStringLiteral("无法打开官方网站")); }),
       linkRow(AppIcons::mailOutline, QStringLiteral("客服邮箱"), supportMail(), u"about.mail",
               [this] {
                 // QUrl writes the scheme and then the path, without "//" because no host is set.
                 // setPath takes its text as decoded, so a "%" in the mail address stands for
                 // itself.
                 QUrl mail;
                 mail.setScheme(QStringLiteral("mailto"));
                 mail.setPath(supportMail());
                 openLink(mail.toString(), QStringLiteral("无法打开邮件应用"));
               }),
       linkRow(AppIcons::troubleshoot, QStringLiteral("诊断与日志"), QStringLiteral("复制或分享脱敏诊断信息"),
               u"about.diagnostics", [this] { openDiagnostics(); }),
       linkRow(AppIcons::contentCopy, QStringLiteral("复制应用信息"), QStringLiteral("版本、构建号与包名等"),
               u"about.copyInfo",
               asyncTapAction([this] { return copyAppInfo(); }, QStringLiteral("copy the app info")))});
}

QCoro::Task<void> AboutPage::loadPackageName(PackageInfoSource& package) {
  const ShownGuard shown(this);
  // attempt hands a failure back in info.error, so a failed read ends quietly here instead of
  // throwing out of the coroutine.
  const platform::Attempt<PackageInfo> info = co_await platform::attempt(package.read());
  if (info.error) co_return;  // the build's identifier stays
  // The page may have gone during the read; members are off limits until the guard has been asked.
  if (!shown) co_return;
  packageName_ = info.value->packageName;

  // Field and row change together: copyAppInfo reads the field, the user sees the row.
  packageValue_->setText(packageName_);
}

QCoro::Task<void> AboutPage::checkForUpdate() {
  // A second call during a running check returns at once, whatever the button's state.
  if (checking_) co_return;
  const ShownGuard shown(this);
  checking_ = true;
  // The old result goes before the wait, so the card shows "检查中…" on a disabled button and no
  // outdated answer beneath it.
  updateResult_.reset();
  applyUpdateSection();
  // Read anew for each check. The check must report failure as a status rather than throw, since
  // checking_ is cleared only after an answer and the button stays disabled until then.
  const AboutUpdateCheck check = container_.read(aboutUpdateCheckProvider);
  QCoro::Task<AppUpdateCheckResult> request = check();
  AppUpdateCheckResult result = co_await request;
  if (!shown) co_return;
  checking_ = false;
  updateResult_ = std::move(result);
  applyUpdateSection();
}

// The one place that updates the card after it is built. It works from checking_, updateResult_
// and zh_ alone, so it can be called again after any of them changes.
void AboutPage::applyUpdateSection() {
  checkButton_->setLabel(checking_ ? QStringLiteral("检查中…") : QStringLiteral("检查更新"));
  checkButton_->setEnabled(!checking_);
  setShown(*resultBox_, updateResult_.has_value());
  // Texts of an earlier result may stay in the labels here; they are hidden with the box, and the
  // next result overwrites them all.
  if (!updateResult_) return;
  const UpdateResultView view = updateResultView(*updateResult_, zh_);
  // An absent text both empties and hides its label, so nothing of the previous result survives
  // and no blank line takes up room.
  const auto show = [](ElidedLabel* target, const std::optional<QString>& text) {
    target->setText(text.value_or(QString()));
    setShown(*target, text.has_value());
  };
  headline_->setText(view.headline);
  show(message_, view.message);
  show(latest_, view.latestLine);
  show(notes_, view.releaseNotes);
  show(expiry_, view.expiryLine);
  setShown(*openUpdate_, view.updateUrl.has_value());
  if (view.updateUrl) {
    const QString failure = zh_ ? QStringLiteral("无法打开更新页面，请稍后重试")
                                : QStringLiteral("Could not open update page. Try again later.");
    // The action holds its own copies of address and text, independent of `view`. It is set again
    // on each pass, so after a language change the failure text matches the new language.
    openUpdate_->setAction([this, url = view.updateUrl->trimmed(), failure] { openLink(url, failure); });
  }
}

// Never suspends, so it needs no ShownGuard. The package name is whichever one packageName_ holds
// at the tap.
QCoro::Task<void> AboutPage::copyAppInfo() {
  const std::shared_ptr<const AppReleaseMetadata> release = AppReleaseMetadata::instance();
  const QString payload =
      formatAboutCopyPayload(release->version(), release->build(), packageName_, platform::Scheduler::instance().now());
  QGuiApplication::clipboard()->setText(payload);
  OverlayHost* overlays = OverlayHost::of(this);
  // The text is on the clipboard by now; without an overlay host only the notice is left out.
  if (overlays != nullptr)
    overlays->showSnackBar(zh_ ? QStringLiteral("应用信息已复制") : QStringLiteral("App info copied"));
  co_return;
}

void AboutPage::openAccountDeletion() {
  const platform::AsyncValue<bool> loggedIn = container_.read(isLoggedInProvider);
  // An error counts as signed out even if a value is there, and so does a state with no value yet.
  // Only a definite true opens the deletion page.
  const bool* value = loggedIn.hasError() ? nullptr : loggedIn.valueOrNull();
  if (value != nullptr && *value) {
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pushWithoutResult(container_.read(pageFactoriesProvider).accountDeletionPage(container_));
    }
    // Returns even when no navigator was found, so a signed-in user is never told to sign in.
    return;
  }
  if (OverlayHost* overlays = OverlayHost::of(this)) {
    overlays->showSnackBar(zh_ ? QStringLiteral("请先登录后再申请删除账号")
                               : QStringLiteral("Sign in before requesting account deletion"));
  }
}

// Unlike account deletion, this asks for no login, so diagnostics open for signed-out users too.
// Without a navigator the tap does nothing.
void AboutPage::openDiagnostics() {
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->pushWithoutResult(container_.read(pageFactoriesProvider).helpDiagnosticsPage(container_));
  }
}

// Returns without waiting for the link to open. `failure` is worded by the caller, because each
// row names its own target.
void AboutPage::openLink(const QString& url, const QString& failure) {
  platform::spawn(openLegalUrl(this, url, failure), QStringLiteral("open a link of the About screen"));
}

}  // namespace brisvale
