/*
 * Paints the app background and centres a card with an icon, a title and a subtitle on it. The
 * constructor builds the widgets once with empty texts, then watches the localizations provider,
 * whose callback writes both texts in the delivered language. No widget is rebuilt when the
 * language changes.
 */
#include "pages/home_page.h"

#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/gradient_background.h"
#include "widgets/plain_label.h"
#include "widgets/surface_frame.h"

namespace brisvale {

HomePage::HomePage(platform::ProviderContainer& container, QWidget* parent) : QWidget(parent), watcher_(container) {
  setObjectName(QStringLiteral("homePage"));
  // Tells Qt not to erase the widget before painting, so paintEvent has to cover every pixel; an
  // area left out would show stale content.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Has to run before the watch below, because the callback dereferences title_ and subtitle_,
  // which are null until this call creates them.
  setupContent(*this);
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    title_->setText(appTitle(*l10n));
    subtitle_->setText(
        zhOrEn(*l10n, QStringLiteral("连接主页即将在这里呈现"), QStringLiteral("The connect screen will appear here")));
  });
}

void HomePage::setupContent(QWidget& container) {
  auto* layout = new QVBoxLayout(&container);
  layout->setContentsMargins(32, 32, 32, 32);
  // Spare height is split 1 to 2 between this stretch and the one after the card, so the card sits
  // above the middle: 300 spare pixels give 100 above and 200 below.
  layout->addStretch(1);

  auto* card = SurfaceFrame::card(&container);
  card->setObjectName(QStringLiteral("homePage.card"));
  card->setMinimumWidth(360);
  card->setMaximumWidth(520);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(28, 28, 28, 28);
  cardLayout->setSpacing(10);
  auto* icon = new IconLabel(AppIcons::home, 40, AppThemeTokens::accent(), card);
  cardLayout->addWidget(icon, 0, Qt::AlignHCenter);
  title_ = new PlainLabel(QString(), AppTextStyle::headlineLarge, card);
  title_->setObjectName(QStringLiteral("homePage.title"));
  title_->setAlignment(Qt::AlignHCenter);
  cardLayout->addWidget(title_);
  subtitle_ = new PlainLabel(QString(), AppTextStyle::bodyLarge, card);
  subtitle_->setObjectName(QStringLiteral("homePage.subtitle"));
  subtitle_->setAlignment(Qt::AlignHCenter);
  subtitle_->setWordWrap(true);
  // Changing a copy of the label's palette replaces only the WindowText colour and keeps its other
  // roles.
  QPalette muted = subtitle_->palette();
  muted.setColor(QPalette::WindowText, AppThemeTokens::mutedText());
  subtitle_->setPalette(muted);
  cardLayout->addWidget(subtitle_);

  layout->addWidget(card, 0, Qt::AlignHCenter);
  layout->addStretch(2);
}

void HomePage::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintAppBackground(painter, QRectF(rect()));
}

}  // namespace brisvale
