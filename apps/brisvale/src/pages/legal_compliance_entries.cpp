/*
 * Shows the legal links as a headed group of rows, all driven by one table. A row's index is its
 * table index: the constructor uses it to build rows, the language callback to set their texts,
 * and open to find the path and failure message. The active language is kept in zh_, so a tap uses
 * the language last delivered.
 */
#include "pages/legal_compliance_entries.h"

#include <QVBoxLayout>

#include "config/build_settings.h"
#include "l10n/app_locale_provider.h"
#include "platform/async/spawn.h"
#include "widgets/app_icons.h"
#include "widgets/compact_action_group.h"
#include "widgets/content_section_header.h"

namespace brisvale {

namespace {

// One row of the section. The pointers refer to string literals, which live as long as the
// program, so nothing here is owned or freed.
struct Entry {
  const char* key;
  char16_t icon;
  const char16_t* path;
  const char16_t* zhTitle;
  const char16_t* enTitle;
  const char16_t* zhSubtitle;
  const char16_t* enSubtitle;
  const char16_t* zhFailure;
  const char16_t* enFailure;
};

// A new entry needs no other change here, since the loops run over the table or the rows made from
// it. The paths start with "/" because legalAddress adds no separator.
const Entry kEntries[] = {
    {"legal.privacy", AppIcons::privacyTip, u"/privacy", u"隐私政策", u"Privacy policy", u"了解我们如何收集与使用数据",
     u"How we collect and use data", u"无法打开隐私政策页面", u"Could not open privacy policy"},
    {"legal.terms", AppIcons::description, u"/terms", u"服务条款", u"Terms of service", u"使用本服务的条款与条件",
     u"Terms and conditions for using the service", u"无法打开服务条款页面", u"Could not open terms of service"},
    {"legal.support", AppIcons::supportAgent, u"/support", u"帮助与支持", u"Help & support", u"客服联系方式与常见问题",
     u"Contact and FAQs", u"无法打开帮助与支持页面", u"Could not open help page"},
};

}  // namespace

LegalComplianceEntries::LegalComplianceEntries(platform::ProviderContainer& container, LinkOpener opener,
                                               QWidget* parent)
    : QWidget(parent), opener_(std::move(opener)), header_(new ContentSectionHeader(QString())), watcher_(container) {
  setObjectName(QStringLiteral("legalComplianceEntries"));
  for (int i = 0; i < static_cast<int>(std::size(kEntries)); ++i) {
    // `i` is captured by value, so each row keeps its own index after the loop ends.
    auto* row = new CompactActionRow(
        kEntries[i].icon, QString(), QString(), [this, i] { open(i); }, AppIcons::openInNew);
    row->setObjectName(QString::fromLatin1(kEntries[i].key));
    rows_.append(row);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  // The group receives the same row pointers that rows_ keeps, which is how later text updates
  // reach the rows on screen.
  layout->addWidget(new CompactActionGroup(rows_, this));
  // Registered after the header and rows exist, because the callback writes to them.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    zh_ = isZh(*l10n);
    header_->setTitle(zh_ ? QStringLiteral("法律与合规") : QStringLiteral("Legal & compliance"));
    for (int i = 0; i < rows_.size(); ++i) {
      const Entry& entry = kEntries[i];
      rows_.at(i)->setTexts(QString::fromUtf16(zh_ ? entry.zhTitle : entry.enTitle),
                            QString::fromUtf16(zh_ ? entry.zhSubtitle : entry.enSubtitle));
    }
  });
}

QString LegalComplianceEntries::legalAddress(const QString& path) {
  QString base = BuildSettings::text(BuildSettings::legalSiteBase);
  // A loop rather than a single check, so several trailing slashes go too: "site//" with "/terms"
  // gives "site/terms". An empty base ends the loop at once and leaves just the path.
  while (base.endsWith(QLatin1Char('/'))) {
    base.chop(1);
  }
  return base + path;
}

void LegalComplianceEntries::open(int row) {
  const Entry& entry = kEntries[row];
  // The message is chosen at the tap, so a language change while the page is opening does not
  // alter it.
  const QString failure = QString::fromUtf16(zh_ ? entry.zhFailure : entry.enFailure);
  platform::spawn(openLegalUrl(this, legalAddress(QString::fromUtf16(entry.path)), failure, opener_),
                  QStringLiteral("legal page"));
}

}  // namespace brisvale
