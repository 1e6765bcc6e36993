/*
 * Shows a bottom sheet of language rows and applies the tapped one through the locale notifier.
 * showAppLanguagePicker() builds the rows from the locale read at opening and waits for the sheet
 * to close, while a tap starts choose() as a task of its own. That task stores the choice and then
 * closes the sheet, or leaves it open when storing fails. A busy flag shared by the rows and the
 * task admits one choice at a time.
 */
#include "widgets/app_language_picker.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <optional>

#include "l10n/app_locale_provider.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"
#include "widgets/shown_guard.h"
#include "widgets/tappable.h"
#include "widgets/visibility.h"

Q_LOGGING_CATEGORY(lcLanguagePicker, "brisvale.widgets.language_picker", QtWarningMsg)

namespace brisvale {

namespace {

using Choice = std::optional<AppLocale>;

// `name` serves as the row's automation key and as the prefix of its check mark's object name. A
// `choice` of none stands for following the system.
struct RowSpec {
  const char* name;
  QString text;
  Choice choice;
  bool checked;
};

// One row of the kit: the text, and a trailing check mark on the current choice (for readers a
// choice, checked while current).
Tappable* makeRow(const RowSpec& spec, QWidget* parent) {
  auto* row = new Tappable(parent);
  setAutomationKey(*row, QString::fromLatin1(spec.name));
  row->setAccessibleChecked(spec.checked);
  row->setCornerRadius(14);
  row->setHighlightInset(QMargins(8, 2, 8, 2));
  row->setMinimumHeight(52);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(24, 0, 24, 0);
  auto* label = new ElidedLabel(spec.text, AppTextStyle::bodyLarge, row);
  label->setMaxLines(1);
  layout->addWidget(label, 1, Qt::AlignVCenter);
  auto* check = new IconLabel(AppIcons::check, 22, AppThemeTokens::accent(), row);
  check->setObjectName(QString::fromLatin1(spec.name) + QStringLiteral(".check"));
  setShown(*check, spec.checked);
  layout->addWidget(check);
  return row;
}

// Makes the choice, then closes the sheet if the container is still there and the sheet still
// shown (`sheet` is taken as its row is tapped).
QCoro::Task<void> choose(platform::ProviderContainer* container, Choice choice, ShownGuard sheet,
                         std::shared_ptr<bool> busy) {
  // Taken before the wait, because the container may be destroyed during it; after the co_await
  // only this handle is consulted, not the container pointer.
  const auto alive = container->lifetime();
  AppLocaleNotifier& notifier = container->notifier(appLocaleProvider);
  // A failure comes back as a value instead of being thrown, so the busy flag is cleared either
  // way and the rows can be tapped again.
  const std::exception_ptr failure =
      co_await platform::attempt([&] { return choice ? notifier.setLocale(*choice) : notifier.clearLocale(); });
  *busy = false;
  if (failure) {
    // The choice holds for this run; the sheet stays open.
    platform::handleError(failure, [](const std::exception& error) {
      qCWarning(lcLanguagePicker) << "the language choice could not be stored:" << error.what();
    });
    co_return;
  }

  // The sheet can be closed while the choice is being stored, so the guard is tested before its
  // widget is used.
  if (!alive || !sheet) {
    co_return;
  }
  if (OverlayHost* host = OverlayHost::of(sheet.widget())) {
    host->close(sheet.widget());
  }
}

}  // namespace

// `container` must outlive the sheet, since the rows keep a pointer to it and use it at a tap.
QCoro::Task<void> showAppLanguagePicker(QWidget* context, platform::ProviderContainer& container) {
  const std::shared_ptr<const AppLocalizations> localizations = AppLocalizations::of(context);
  const Choice current = container.read(appLocaleProvider);
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) {
    qCWarning(lcLanguagePicker) << "no overlay host to show the language sheet in";
    co_return;
  }
  // With no stored choice both codes compare false and only the system row is checked; with "en"
  // only the English row is.
  const auto isCode = [&current](const char* code) {
    return current && canonicalLanguageCode(*current) == QLatin1String(code);
  };
  const RowSpec rows[] = {
      {"appLanguage.system", zhOrEn(*localizations, QStringLiteral("跟随系统"), QStringLiteral("Follow system")),
       std::nullopt, !current.has_value()},
      {"appLanguage.zh", QStringLiteral("简体中文"), AppLocale(QStringLiteral("zh")), isCode("zh")},
      {"appLanguage.en", QStringLiteral("English"), AppLocale(QStringLiteral("en")), isCode("en")},
  };

  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("appLanguageSheet"));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Held by shared pointer because a running choose() can outlast both the rows and this
  // coroutine.
  auto busy = std::make_shared<bool>(false);
  platform::ProviderContainer* containerPointer = &container;
  for (const RowSpec& spec : rows) {
    Tappable* row = makeRow(spec, sheet);
    layout->addWidget(row);
    row->setAction([containerPointer, choice = spec.choice, sheet, busy] {
      // The flag is tested and set before the task starts, so a second tap on this or another row
      // is ignored until choose() clears it.
      if (*busy) {
        return;
      }
      *busy = true;
      platform::spawn(choose(containerPointer, choice, ShownGuard(sheet), busy), QStringLiteral("language choice"));
    });
  }
  // Completes when the sheet closes, whether or not a language was chosen.
  co_await host->showBottomSheet(sheet);
}

}  // namespace brisvale
