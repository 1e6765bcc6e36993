#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "config/package_info.h"
#include "models/app_update_check_result.h"
#include "platform/state/provider_watcher.h"

namespace brisvale {

class CompactActionRow;
class ElidedLabel;
class SelectableTextBlock;
class VariantButton;

// What build runs and the ways to support: the build facts (selectable), a collapsed card of
// technical details, the update check with its result, the legal links, account deletion, the
// website, the support mail, diagnostics and copying the application facts. Chinese, except
// the update headlines, the two snack bars and the update link's failure text, which follow
// the language in place. Every address leaves through openLegalUrl; "前往更新" is offered only
// for an https address with a host.
//
// Keys: "about.checkUpdate", "about.openUpdate", "about.diagnosticDetails", "about.privacy",
// "about.terms", "about.support", "about.accountDeletion", "about.website", "about.mail",
// "about.diagnostics", "about.copyInfo".
class AboutPage final : public QWidget {
  Q_OBJECT

 public:
  explicit AboutPage(platform::ProviderContainer& container, PackageInfoSource& package = packageInfoSource(),
                     QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AboutPage)

  QString packageName() const { return packageName_; }
  bool isChecking() const { return checking_; }
  const std::optional<AppUpdateCheckResult>& updateResult() const { return updateResult_; }

 private:
  // Sections of the page, built once in the order they are shown.
  QWidget* buildFacts(const QString& version, const QString& build, const QString& channel);
  QWidget* buildUpdateCard(const QString& version, const QString& build);
  QWidget* buildLegalGroup();
  QWidget* buildSupportGroup();
  QCoro::Task<void> loadPackageName(PackageInfoSource& package);
  QCoro::Task<void> checkForUpdate();
  QCoro::Task<void> copyAppInfo();
  void openAccountDeletion();
  void openDiagnostics();
  void openLink(const QString& url, const QString& failure);
  void applyUpdateSection();

  platform::ProviderContainer& container_;
  QString packageName_;
  bool checking_ = false;
  std::optional<AppUpdateCheckResult> updateResult_;
  bool zh_ = true;

  SelectableTextBlock* packageValue_ = nullptr;
  VariantButton* checkButton_ = nullptr;
  QWidget* resultBox_ = nullptr;
  ElidedLabel* headline_ = nullptr;
  ElidedLabel* message_ = nullptr;
  ElidedLabel* latest_ = nullptr;
  ElidedLabel* notes_ = nullptr;
  ElidedLabel* expiry_ = nullptr;
  VariantButton* openUpdate_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
