#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace brisvale {

class ElidedLabel;

// `text` cut to at most `maxUnits` UTF-16 units, never inside a surrogate pair.
QString limitTextUnits(const QString& text, int maxUnits);

// How high a text field is, in lines of its font.
struct TextFieldLines {
  int min = 1;
  int max = 1;  // 1: a one-line field
};

// A labelled text field that takes at most a number of UTF-16 units, with a counter
// ("12/200") below it: typing and pasting stop at the limit (a paste is cut, never inside a
// surrogate pair), and so does text set from code. One line, or several: then the field is
// `minLines` high and grows with its text up to `maxLines`, and scrolls beyond. The counter
// and the label are plain text. Disabled, the whole field is.
class LimitedTextField final : public QWidget {
  Q_OBJECT

 public:
  using Lines = TextFieldLines;

  LimitedTextField(const QString& label, int maxUnits, Lines lines = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LimitedTextField)

  QString text() const;
  void setText(const QString& text);
  void clear() { setText(QString()); }
  int maxUnits() const { return maxUnits_; }
  QString counterText() const;
  // The editor (QLineEdit or QPlainTextEdit), e.g. for its automation key.
  QWidget& editor() const;
  int visibleLines() const;

 signals:
  void textChanged();

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onEdited();
  void updateHeight();

  int maxUnits_;
  Lines lines_;
  ElidedLabel* label_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* area_ = nullptr;
  ElidedLabel* counter_;
  bool limiting_ = false;
};

}  // namespace brisvale
