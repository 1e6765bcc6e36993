#pragma once

#include <QString>
#include <QTextEdit>

#include "widgets/accessible_semantics.h"

namespace brisvale {

// A block of plain text the user can select and copy (technical details, identifiers): read
// only, without a frame or a background of its own, wrapping at word boundaries and, where a
// word is longer than the width, anywhere; as tall as its text at the width it is given (no
// scroll bar of its own: the page around it scrolls). Text is always plain: markup shows as it
// stands. Readers get it as static text.
class SelectableTextBlock final : public QTextEdit, public AccessibleSemantics {
  Q_OBJECT

 public:
  explicit SelectableTextBlock(const QString& text = {}, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SelectableTextBlock)

  // Replaces the text when it differs (a selection survives an update that changes nothing).
  void setText(const QString& text);
  QString text() const { return toPlainText(); }
  QString accessibleText() const override { return toPlainText(); }
  // The theme's fixed-pitch face (appMonospaceFont) at `pixelSize`.
  void useMonospace(int pixelSize = 13);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 private:
  // Hidden: the text is plain, always.
  using QTextEdit::setHtml;
  using QTextEdit::setMarkdown;
};

}  // namespace brisvale
