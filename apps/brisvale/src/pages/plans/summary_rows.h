#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace brisvale {

class ElidedLabel;

// The label/value rows of a summary card: the label muted on the left, the value right-aligned
// on the right (two fifths and three fifths of the width), an emphasised value bold in the
// accent, hairlines between rows. Rows are reused in place; each value is named by its key.
class SummaryRows final : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    QString key;
    QString label;
    QString value;
    bool emphasised = false;
  };

  explicit SummaryRows(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SummaryRows)

  void setRows(const QList<Row>& rows);

 private:
  struct Line {
    QWidget* divider;
    ElidedLabel* label;
    ElidedLabel* value;
  };
  QList<Line> lines_;
};

}  // namespace brisvale
