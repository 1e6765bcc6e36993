#pragma once

#include <QString>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class PrimaryActionButton;
class VariantButton;

struct RuntimeLineIssueTexts {
  QString title;
  QString text;
  QString reconnect;
  QString switchLine;
  QString disconnect;
  QString aboutProtection;

  bool operator==(const RuntimeLineIssueTexts&) const = default;
};

RuntimeLineIssueTexts runtimeLineIssueTexts(const AppLocalizations& l10n);

struct RuntimeLineIssueActions {
  TapAction reconnect;
  TapAction switchLine;
  TapAction disconnect;
  TapAction aboutProtection;
};

// A connection that is up but whose checks failed: an amber card with a warning, the
// explanation, "重连当前线路", "切换线路", "主动断开连接" and "查看断线保护说明". Buttons are named
// "lineIssue.<action>".
class RuntimeLineIssuePanel final : public QWidget {
  Q_OBJECT

 public:
  RuntimeLineIssuePanel(RuntimeLineIssueActions actions, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(RuntimeLineIssuePanel)

  void setTexts(const RuntimeLineIssueTexts& texts);
  const RuntimeLineIssueTexts& texts() const { return texts_; }

 private:
  RuntimeLineIssueTexts texts_;
  ElidedLabel* title_;
  ElidedLabel* text_;
  PrimaryActionButton* reconnect_;
  VariantButton* switchLine_;
  VariantButton* disconnect_;
  VariantButton* about_;
};

}  // namespace brisvale
