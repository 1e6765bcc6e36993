#pragma once

#include <QWidget>

#include "pages/support/sign_in_gate.h"
#include "platform/state/provider_watcher.h"

namespace brisvale {

class AppBar;
class CompactActionRow;
class CompactFaqList;
class ContentSectionHeader;
class LoginRequiredHint;
class SupportBrandHeroCard;
class SupportContactCard;
struct HelpCenterTexts;

// The help and feedback hub, in the active language: the hero, the contact card (a new ticket
// or a mail to support), three frequent questions, the ways to announcements, a new ticket, the
// user's tickets, diagnostics and About, the sign-in hint when signed out, and the legal
// section. Built once; the language and the sign-in state update it in place (the questions
// keep their expansion).
//
// Keys: "helpCenter.onlineSupport", "helpCenter.emailSupport", "helpCenter.announcements",
// "helpCenter.submitTicket", "helpCenter.myTickets", "helpCenter.diagnostics",
// "helpCenter.about".
class HelpCenterPage final : public QWidget {
  Q_OBJECT

 public:
  explicit HelpCenterPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HelpCenterPage)

  CompactFaqList& questions() const { return *faqs_; }
  LoginRequiredHint& signInHint() const { return *hint_; }

 private:
  enum class Target { announcements, submitTicket, myTickets, diagnostics, about };

  void applyTexts(const HelpCenterTexts& texts);
  void applySignIn(SignInState state);
  void open(Target target);
  void mailSupport();

  platform::ProviderContainer& container_;
  AppBar* appBar_;
  SupportBrandHeroCard* hero_;
  SupportContactCard* contact_;
  ContentSectionHeader* faqHeading_;
  CompactFaqList* faqs_;
  ContentSectionHeader* moreHeading_;
  CompactActionRow* announcements_;
  CompactActionRow* submitTicket_;
  CompactActionRow* myTickets_;
  CompactActionRow* diagnostics_;
  CompactActionRow* about_;
  LoginRequiredHint* hint_;
  QString mailFailure_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
