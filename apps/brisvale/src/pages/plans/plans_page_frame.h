#pragma once

#include <QMargins>
#include <QWidget>

namespace brisvale {

class AppBar;
class GradientScaffold;
class ScrollBody;

// The frame of the plans screens: the page frame with an app bar over a scrolling column, its
// padding purchasePagePadding of the page's width (sides 16, 20 from 600, 24 from 720), kept up
// to date as the window is resized. A window of 700 or more is wide.
class PlansPageFrame final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 700;

  explicit PlansPageFrame(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PlansPageFrame)

  AppBar& appBar() const { return *appBar_; }
  ScrollBody& body() const { return *body_; }
  GradientScaffold& scaffold() const { return *scaffold_; }
  QMargins padding() const;
  bool isWide() const { return width() >= kWideFrom; }

 signals:
  // After a resize changed whether the page is wide.
  void wideChanged(bool wide);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  AppBar* appBar_;
  ScrollBody* body_;
  GradientScaffold* scaffold_;
  bool wide_ = false;
};

}  // namespace brisvale
