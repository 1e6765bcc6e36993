#pragma once

#include <QString>
#include <QWidget>

#include "platform/state/provider_watcher.h"

namespace brisvale {

class AppBar;
class EmptyStateCard;

// The stand-in of a page whose screen is not built yet: the themed page frame with its title,
// the back action, and a card saying the page is coming, in the active language. Named `key`
// (tests see which page was pushed).
class PlaceholderPage final : public QWidget {
  Q_OBJECT

 public:
  PlaceholderPage(platform::ProviderContainer& container, const QString& key, const QString& zhTitle,
                  const QString& enTitle, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PlaceholderPage)

  QString title() const;

 private:
  QString zhTitle_;
  QString enTitle_;
  AppBar* appBar_;
  EmptyStateCard* card_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
