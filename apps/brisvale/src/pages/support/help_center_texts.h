#pragma once

#include <QList>
#include <QString>

#include "pages/support/sign_in_gate.h"
#include "widgets/compact_faq.h"

namespace brisvale {

// One row of "更多帮助" / "More help".
struct HelpCenterRowTexts {
  QString title;
  QString subtitle;
  bool operator==(const HelpCenterRowTexts&) const = default;
};

// Every text of the help centre in one language.
struct HelpCenterTexts {
  QString title;
  QString backLabel;
  QString heroTitle;
  QString heroSubtitle;
  QString contactTitle;
  QString contactBody;
  QString contactBadge;
  QString onlineSupport;
  QString emailSupport;
  QString mailFailure;
  QString faqHeading;
  QList<CompactFaqItem> faqs;
  QString moreHeading;
  HelpCenterRowTexts announcements;
  HelpCenterRowTexts submitTicket;
  HelpCenterRowTexts myTickets;
  HelpCenterRowTexts diagnostics;
  HelpCenterRowTexts about;
  QString signInHint;
  bool operator==(const HelpCenterTexts&) const = default;
};
HelpCenterTexts helpCenterTexts(bool zh);

// What the sign-in state changes: the lock on the two ticket rows and the sign-in hint, both
// only once the state has resolved to signed out.
struct HelpCenterSignInView {
  char16_t ticketRowsTrailingIcon;
  bool showsSignInHint;
  bool operator==(const HelpCenterSignInView&) const = default;
};
HelpCenterSignInView helpCenterSignInView(SignInState state);

}  // namespace brisvale
