#pragma once

#include <QString>

#include <memory>

#include "l10n/app_locale.h"

class QTranslator;

namespace brisvale {

// Qt's own texts (standard buttons, context menus of text fields) in the active language:
// Qt's Chinese catalogue under Chinese (traditional for the Hant script and for TW, HK and
// MO, else simplified), none under English. Installed into the application; removed again when
// this goes.
class ToolkitTranslations final {
 public:
  ToolkitTranslations();
  ~ToolkitTranslations();
  ToolkitTranslations(const ToolkitTranslations&) = delete;
  ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

  void apply(const AppLocale& locale);
  // The catalogue installed now ("qtbase_zh_CN"), or empty.
  const QString& installedCatalogue() const { return installed_; }

  // The catalogue for a locale, or empty for none.
  static QString catalogueFor(const AppLocale& locale);

 private:
  void uninstall();

  std::unique_ptr<QTranslator> translator_;
  QString installed_;
};

}  // namespace brisvale
