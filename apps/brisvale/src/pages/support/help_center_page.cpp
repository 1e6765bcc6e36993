/*
 * Builds the help hub's widgets once with empty texts and lets two provider watchers fill them in:
 * one applies the texts of the active language, the other the look of the ticket rows for the
 * current sign-in state. Taps take a separate path: the rows and the contact card's first button
 * go through one navigation method that picks a page factory by target, and the second button
 * opens a mail link. The watchers' callbacks write to the child widgets, so those must exist
 * before watching begins.
 */
#include "pages/support/help_center_page.h"

#include <QUrl>
#include <QVBoxLayout>

#include "config/build_settings.h"
#include "l10n/app_locale_provider.h"
#include "pages/legal_compliance_entries.h"
#include "pages/login_required_hint.h"
#include "pages/page_factories.h"
#include "pages/support/help_center_texts.h"
#include "pages/support/support_page_parts.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/compact_action_group.h"
#include "widgets/compact_faq.h"
#include "widgets/content_section_header.h"
#include "widgets/fit_text_button.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/link_opener.h"
#include "widgets/navigator.h"
#include "widgets/scroll_body.h"
#include "widgets/support_cards.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// Makes a row with an empty title and subtitle, since the language is applied later by applyTexts.
// The chevron is only the starting glyph: applySignIn replaces it on the two ticket rows.
CompactActionRow* row(char16_t icon, QStringView key, TapAction action) {
  auto* made = new CompactActionRow(icon, QString(), QString(), std::move(action), AppIcons::chevronRight);
  setAutomationKey(*made, key);
  return made;
}

}  // namespace

// The initialisers create the widgets without a parent; the body then hands them to the scroll
// body, the action group and the scaffold. The tap callbacks capture `this`, and they read members
// such as mailFailure_ only when tapped, by which time the texts can have changed.
HelpCenterPage::HelpCenterPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      appBar_(new AppBar),
      hero_(new SupportBrandHeroCard(QString(), QString())),
      contact_(new SupportContactCard(
          {}, [this] { open(Target::submitTicket); }, [this] { mailSupport(); })),
      faqHeading_(new ContentSectionHeader(QString())),
      faqs_(new CompactFaqList({})),
      moreHeading_(new ContentSectionHeader(QString())),
      announcements_(row(AppIcons::campaign, u"helpCenter.announcements", [this] { open(Target::announcements); })),
      submitTicket_(row(AppIcons::supportAgent, u"helpCenter.submitTicket", [this] { open(Target::submitTicket); })),
      myTickets_(row(AppIcons::listAlt, u"helpCenter.myTickets", [this] { open(Target::myTickets); })),
      diagnostics_(row(AppIcons::troubleshoot, u"helpCenter.diagnostics", [this] { open(Target::diagnostics); })),
      about_(row(AppIcons::info, u"helpCenter.about", [this] { open(Target::about); })),
      hint_(new LoginRequiredHint(container, QString())),
      watcher_(container) {
  setObjectName(QStringLiteral("helpCenterPage"));
  setAutomationKey(contact_->primaryButton(), u"helpCenter.onlineSupport");
  setAutomationKey(contact_->secondaryButton(), u"helpCenter.emailSupport");
  // Hidden until applySignIn has a state that calls for it, so the hint does not show while the
  // sign-in state is still unresolved.
  hint_->hide();

  ScrollBody* scroll = support_parts::widthPaddedScrollBody();
  scroll->addWidget(hero_);
  scroll->addWidget(contact_);
  scroll->addWidget(faqHeading_);
  scroll->addWidget(faqs_);
  scroll->addWidget(moreHeading_);
  scroll->addWidget(new CompactActionGroup({announcements_, submitTicket_, myTickets_, diagnostics_, about_}));
  scroll->addWidget(hint_);
  scroll->addWidget(new LegalComplianceEntries(container));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar_, scroll, QMargins()));

  // Both watches come after the layout is complete, because their callbacks touch the app bar, the
  // cards, the rows and the hint. The text set is chosen by a yes or no: Chinese, or English for
  // any other language.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    applyTexts(helpCenterTexts(isZh(*l10n)));
  });
  watcher_.watch(isLoggedInProvider,
                 [this](const platform::AsyncValue<bool>& loggedIn) { applySignIn(signInStateOf(loggedIn)); });
}

// Replaces the whole set of texts on the existing widgets, so a language change rebuilds nothing
// here. A text added to HelpCenterTexts must also be passed on in this method, or its widget keeps
// the empty string it was built with.
void HelpCenterPage::applyTexts(const HelpCenterTexts& t) {
  appBar_->setTitle(t.title);
  appBar_->setBackLabel(t.backLabel);
  hero_->setTexts(t.heroTitle, t.heroSubtitle);
  contact_->setTexts({t.contactTitle, t.contactBody, t.contactBadge, t.onlineSupport, t.emailSupport});
  faqHeading_->setTitle(t.faqHeading);
  faqs_->setItems(t.faqs);
  moreHeading_->setTitle(t.moreHeading);
  announcements_->setTexts(t.announcements.title, t.announcements.subtitle);
  submitTicket_->setTexts(t.submitTicket.title, t.submitTicket.subtitle);
  myTickets_->setTexts(t.myTickets.title, t.myTickets.subtitle);
  diagnostics_->setTexts(t.diagnostics.title, t.diagnostics.subtitle);
  about_->setTexts(t.about.title, t.about.subtitle);
  hint_->setMessage(t.signInHint);
  // Kept as a member because no widget shows it up front: mailSupport needs it at the time of the
  // tap, in the language then active.
  mailFailure_ = t.mailFailure;
}

// Safe to repeat for any order of states, as the glyphs and the hint are both set on each call:
// signing in after being signed out puts the chevrons back and hides the hint.
void HelpCenterPage::applySignIn(SignInState state) {
  const HelpCenterSignInView view = helpCenterSignInView(state);
  submitTicket_->trailingIcon().setGlyph(view.ticketRowsTrailingIcon);
  myTickets_->trailingIcon().setGlyph(view.ticketRowsTrailingIcon);
  setShown(*hint_, view.showsSignInHint);
}

// The lock glyph does not stop a tap: the ticket targets open their pages in any sign-in state.
void HelpCenterPage::open(Target target) {
  Navigator* navigator = Navigator::of(this);
  // Checked before a page is made, so a tap outside a navigator does nothing and leaves no page
  // without an owner.
  if (navigator == nullptr) return;
  const PageFactories factories = container_.read(pageFactoriesProvider);
  QWidget* page = nullptr;
  // No default branch, so a compiler that warns about unhandled enumerators can point here when a
  // target is added; a missed one would push a null page.
  switch (target) {
    case Target::announcements:
      page = factories.announcementsPage(container_);
      break;
    case Target::submitTicket:
      page = factories.submitTicketPage(container_, nullptr);
      break;
    case Target::myTickets:
      page = factories.supportTicketsPage(container_);
      break;
    case Target::diagnostics:
      page = factories.helpDiagnosticsPage(container_);
      break;
    case Target::about:
      page = factories.aboutPage(container_);
      break;
  }
  navigator->pushWithoutResult(page);
}

void HelpCenterPage::mailSupport() {
  // Put together from scheme and path, which yields "mailto:" followed by the configured address
  // and leaves the escaping of special characters to QUrl.
  QUrl mail;
  mail.setScheme(QStringLiteral("mailto"));
  mail.setPath(BuildSettings::text(BuildSettings::supportMail));
  platform::spawn(openExternalUrl(this, mailFailure_, mail.toString()), QStringLiteral("open the support mail"));
}

}  // namespace brisvale
