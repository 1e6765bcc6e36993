#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "platform/state/provider_watcher.h"
#include "widgets/link_opener.h"

namespace brisvale {

class CompactActionRow;
class ContentSectionHeader;

// The legal section: the heading "法律与合规" / "Legal & compliance" and a card of three rows,
// privacy policy, terms of service and help & support, each opening its page of the legal site
// (the build's legal site base and "/privacy", "/terms", "/support") outside the application
// through openLegalUrl, with the row's failure text in the active language. `opener` is the
// one openLegalUrl hands the address to (none: the default opener). Follows the active
// language in place. Rows: "legal.privacy", "legal.terms", "legal.support".
class LegalComplianceEntries final : public QWidget {
  Q_OBJECT

 public:
  explicit LegalComplianceEntries(platform::ProviderContainer& container, LinkOpener opener = {},
                                  QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LegalComplianceEntries)

  // The address of a legal page: the legal site base, without a trailing "/", and `path`.
  static QString legalAddress(const QString& path);

  ContentSectionHeader& header() const { return *header_; }
  const QList<CompactActionRow*>& rows() const { return rows_; }

 private:
  void open(int row);

  LinkOpener opener_;
  ContentSectionHeader* header_;
  QList<CompactActionRow*> rows_;
  bool zh_ = true;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
