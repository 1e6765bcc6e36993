#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

namespace brisvale {

class ElidedLabel;

// Rows of a label and its value (the facts of a summary card): the labels in the muted colour
// in a column as wide as the longest label but at most 36 % of the width (45 % where a label's
// longest word needs it, so a word does not break), each value beside its label; both wrap. Plain text. setFacts updates the rows in place (rows are reused, extra
// ones hidden). Height for width.
class FactList final : public QWidget {
  Q_OBJECT

 public:
  struct Fact {
    QString label;
    QString value;
    bool operator==(const Fact&) const = default;
  };

  static constexpr int kColumnGap = 12;
  static constexpr int kRowGap = 8;

  explicit FactList(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FactList)

  void setFacts(const QList<Fact>& facts);
  const QList<Fact>& facts() const { return facts_; }
  // The width of the label column at a width of the list.
  int labelColumnWidth(int width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Row {
    ElidedLabel* label;
    ElidedLabel* value;
  };

  void place();

  QList<Fact> facts_;
  std::vector<Row> rows_;
};

}  // namespace brisvale
