#pragma once

#include <QString>
#include <QWidget>

namespace brisvale {

class ElidedLabel;

// A section heading above a card: the title in the label-large style, muted, weight 600,
// letter spacing 0.2, with 2 px around it and 6 px below.
class ContentSectionHeader final : public QWidget {
  Q_OBJECT

 public:
  explicit ContentSectionHeader(const QString& title, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ContentSectionHeader)

  void setTitle(const QString& title);
  QString title() const;

 private:
  ElidedLabel* title_;
};

}  // namespace brisvale
