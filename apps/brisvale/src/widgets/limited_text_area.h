#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace brisvale {

class PlainLabel;

// `text` cut to at most `maxUnits` UTF-16 units, never inside a surrogate pair.
QString limitTextUnits(const QString& text, int maxUnits);

// A labelled multi-line text field of a form (the look of FormTextField) that takes at most a
// number of UTF-16 units, with a counter ("12/4000") below it: typing and pasting stop at the
// limit (a paste is cut, never inside a surrogate pair), and so does text set from code. It is
// `minLines` high and grows with its text up to `maxLines`, and scrolls beyond. Disabled, the
// whole field is.
class LimitedTextArea final : public QWidget {
  Q_OBJECT

 public:
  LimitedTextArea(const QString& label, int maxUnits, int minLines, int maxLines, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LimitedTextArea)

  // As typed (never trimmed).
  QString text() const;
  void setText(const QString& text);
  void clear() { setText(QString()); }
  int maxUnits() const { return maxUnits_; }
  QString counterText() const;
  // The widget that takes the typing (its automation key goes here).
  QPlainTextEdit& input() const { return *area_; }

 signals:
  void textChanged();

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onEdited();
  void updateHeight();

  int maxUnits_;
  int minLines_;
  int maxLines_;
  PlainLabel* label_;
  QPlainTextEdit* area_;
  PlainLabel* counter_;
  bool limiting_ = false;
};

}  // namespace brisvale
