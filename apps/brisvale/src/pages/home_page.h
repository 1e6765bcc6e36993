#pragma once

#include <QWidget>

#include "platform/state/provider_watcher.h"

namespace brisvale {

class PlainLabel;

// The home screen, the navigator's first route. For now a themed placeholder: the product
// name and one line of text in the active language.
class HomePage final : public QWidget {
  Q_OBJECT

 public:
  explicit HomePage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(HomePage)

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setupContent(QWidget& container);

  PlainLabel* title_ = nullptr;
  PlainLabel* subtitle_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
