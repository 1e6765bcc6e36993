/*
 * Loads Qt's own translations for Chinese locales and swaps them when the locale changes. The
 * locale is reduced to a catalogue name, which is compared with the installed one before anything
 * is replaced; an empty name means no translator is installed.
 */
#include "l10n/toolkit_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcToolkitTranslations, "brisvale.l10n.toolkit", QtWarningMsg)

namespace brisvale {

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() { uninstall(); }

QString ToolkitTranslations::catalogueFor(const AppLocale& locale) {
  if (canonicalLanguageCode(locale) != QLatin1String("zh")) {
    return {};
  }
  const QString& region = locale.countryCode();
  // The script outranks the region: "zh_Hans_TW" is simplified, while "zh_TW" without a script is
  // traditional.
  const bool traditional =
      locale.scriptCode() == QLatin1String("Hant") ||
      (locale.scriptCode().isEmpty() &&
       (region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO")));
  return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

void ToolkitTranslations::apply(const AppLocale& locale) {
  const QString catalogue = catalogueFor(locale);
  if (catalogue == installed_) {
    return;
  }
  uninstall();
  if (catalogue.isEmpty()) {
    return;
  }
  auto translator = std::make_unique<QTranslator>();
  // Qt's own folder, else a "translations" folder beside the program (a deployed build).
  const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
  for (const QString& folder : folders) {
    if (translator->load(catalogue, folder)) {
      // Qt does not take ownership of an installed translator, so translator_ has to keep it alive
      // until uninstall() removes it.
      QCoreApplication::installTranslator(translator.get());
      translator_ = std::move(translator);
      installed_ = catalogue;
      return;
    }
  }
  // By now the previous catalogue is gone and installed_ is empty, so a later apply() with the
  // same locale searches again.
  qCWarning(lcToolkitTranslations) << "Qt's catalogue" << catalogue << "was not found";
}

void ToolkitTranslations::uninstall() {
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  installed_.clear();
}

}  // namespace brisvale
