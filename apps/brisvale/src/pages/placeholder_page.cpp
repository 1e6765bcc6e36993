/*
 * Shows a titled page frame with a single "coming soon" card. The constructor builds the bar and
 * card without words, places them in the scaffold, and leaves the texts to a language watcher.
 */
#include "pages/placeholder_page.h"

#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "widgets/app_icons.h"
#include "widgets/empty_state_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/scroll_body.h"

namespace brisvale {

PlaceholderPage::PlaceholderPage(platform::ProviderContainer& container, const QString& key, const QString& zhTitle,
                                 const QString& enTitle, QWidget* parent)
    : QWidget(parent),
      zhTitle_(zhTitle),
      enTitle_(enTitle),
      appBar_(new AppBar),
      card_(new EmptyStateCard(QString(), QString(), AppIcons::construction)),
      watcher_(container) {
  // The key becomes the object name, which is how a pushed placeholder can be told from another.
  setObjectName(key);
  auto* body = new ScrollBody;
  body->addWidget(card_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar_, body));
  // Both titles are kept as members because this callback picks between them again whenever the
  // language changes.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    appBar_->setTitle(zhOrEn(*l10n, zhTitle_, enTitle_));
    appBar_->setBackLabel(zhOrEn(*l10n, QStringLiteral("返回"), QStringLiteral("Back")));
    card_->setTexts(
        zhOrEn(*l10n, QStringLiteral("即将推出"), QStringLiteral("Coming soon")),
        zhOrEn(*l10n, QStringLiteral("此页面正在建设中，敬请期待。"), QStringLiteral("This page is on its way.")));
  });
}

// Read back from the bar, so it is in the language last applied.
QString PlaceholderPage::title() const { return appBar_->title(); }

}  // namespace brisvale
