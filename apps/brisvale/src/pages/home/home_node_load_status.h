#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "l10n/app_localizations.h"
#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class VariantButton;

// What the line area shows while the list loads and when it failed.
struct HomeNodeLoadingTexts {
  QString title;  // "线路加载中…" / "Loading lines…"
  QString hint;   // "网络较慢，请稍候" / "Slow network — please wait"

  bool operator==(const HomeNodeLoadingTexts&) const = default;
};

struct HomeNodeLoadErrorTexts {
  QString title;    // "线路加载失败" / "Could not load lines"
  QString message;  // the given message, else "检查网络后重试" / "Check your network and retry"
  QString retry;    // "重试" / "Retry"

  bool operator==(const HomeNodeLoadErrorTexts&) const = default;
};

HomeNodeLoadingTexts homeNodeLoadingTexts(const AppLocalizations& l10n);
HomeNodeLoadErrorTexts homeNodeLoadErrorTexts(const AppLocalizations& l10n, const std::optional<QString>& message);

// Stands in for the line card while the line list loads ("home-node-loading"): a muted globe,
// the title and hint, and a sliding progress bar across the card.
class HomeNodeLoadingCard final : public QWidget {
  Q_OBJECT

 public:
  explicit HomeNodeLoadingCard(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HomeNodeLoadingCard)

  void setTexts(const HomeNodeLoadingTexts& texts);
  const HomeNodeLoadingTexts& texts() const { return texts_; }

 private:
  HomeNodeLoadingTexts texts_;
  ElidedLabel* title_;
  ElidedLabel* hint_;
};

// A failed or stale line list ("home-node-load-error"): an error icon, the title, the message
// and "重试" / "Retry", which runs the retry action.
class HomeNodeLoadErrorCard final : public QWidget {
  Q_OBJECT

 public:
  explicit HomeNodeLoadErrorCard(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HomeNodeLoadErrorCard)

  void setTexts(const HomeNodeLoadErrorTexts& texts);
  const HomeNodeLoadErrorTexts& texts() const { return texts_; }
  void setRetryAction(TapAction action);
  VariantButton& retryButton() const { return *retry_; }

 private:
  HomeNodeLoadErrorTexts texts_;
  ElidedLabel* title_;
  ElidedLabel* message_;
  VariantButton* retry_;
};

}  // namespace brisvale
