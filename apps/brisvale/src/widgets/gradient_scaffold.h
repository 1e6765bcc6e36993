#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

namespace brisvale {

class ElidedLabel;
class IconButton;

// The bar at the top of a page: transparent, the title (not centred, one line, cut with an
// ellipsis) and trailing action widgets. A back button leads when the page is a route the
// navigator can pop (not the first); it goes back from that page, the same as Escape
// (Navigator::goBack).
class AppBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AppBar)

  void setTitle(const QString& title);
  QString title() const;
  // Takes ownership; shown right of the title, in order.
  void addAction(QWidget* action);
  // The automatic back button (hidden on the first route); named "appBar.back".
  IconButton& backButton() const { return *back_; }
  // Its tool tip and accessible label in the page's language ("返回" / "Back").
  void setBackLabel(const QString& label);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void updateBack();

  IconButton* back_;
  ElidedLabel* title_;
  QWidget* actions_;
  bool watching_ = false;
};

// What a page frame paints behind everything.
enum class ScaffoldBackground {
  gradient,  // the theme's page background (paintAppBackground)
  plain,     // the background colour alone (technical pages)
};

// The page frame of nearly every screen: the theme's background (dark diagonal gradient, the
// main accent glowing near the top right, the second accent near the bottom left, or the
// plain background colour) over the whole page, behind the app bar too; the app bar on top;
// the body below it inside `padding`. Takes ownership of the app bar (may be null) and the
// body.
class GradientScaffold final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QMargins kDefaultPadding{20, 8, 20, 20};

  GradientScaffold(AppBar* appBar, QWidget* body, QMargins padding = kDefaultPadding, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(GradientScaffold)

  AppBar* appBar() const { return appBar_; }
  QWidget* body() const { return body_; }
  void setPadding(QMargins padding);
  QMargins padding() const;
  void setBackground(ScaffoldBackground background);
  ScaffoldBackground background() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppBar* appBar_;
  QWidget* body_;
  QWidget* bodyFrame_;
  ScaffoldBackground background_ = ScaffoldBackground::gradient;
};

}  // namespace brisvale
