/*
 * Turns a read-only text edit into a block that a layout can size like a label. The size policy
 * makes layouts ask heightForWidth, which measures a copy of the document, and content changes
 * call updateGeometry so that they ask again. The scroll bars stay off, so the text shows in full
 * only when the layout grants that height.
 */
#include "widgets/selectable_text_block.h"

#include <QTextDocument>
#include <QTextOption>

#include <cmath>
#include <memory>

#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

constexpr int kPreferredWidth = 360;

}  // namespace

SelectableTextBlock::SelectableTextBlock(const QString& text, QWidget* parent)
    : QTextEdit(parent), AccessibleSemantics(*this, QAccessible::StaticText) {
  setAcceptRichText(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFocusPolicy(Qt::ClickFocus);
  // Qt's default document margin would indent the text and add to its height.
  document()->setDocumentMargin(0);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; selection-background-color: %2; }")
                    .arg(AppThemeTokens::text().name(),
                         AppThemeTokens::withOpacity(AppThemeTokens::accent(), 45).name(QColor::HexArgb)));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setPlainText(text);
  connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
}

void SelectableTextBlock::setText(const QString& text) {
  // Setting the same text again would drop the user's selection.
  if (text != toPlainText()) {
    setPlainText(text);
    accessibleTextChanged();
  }
}

void SelectableTextBlock::useMonospace(int pixelSize) {
  const QFont font = appMonospaceFont(pixelSize);
  setFont(font);
  document()->setDefaultFont(font);
  updateGeometry();
}

int SelectableTextBlock::heightForWidth(int width) const {
  // A copy laid out at that width; the shown document keeps the width its view gives it.
  const std::unique_ptr<QTextDocument> copy(document()->clone());
  copy->setDefaultFont(font());
  // At least 1, because a negative text width means no wrapping to QTextDocument.
  copy->setTextWidth(std::max(1, width - 2 * frameWidth()));
  // Rounded up so that the last line is not cut: 40.2 becomes 41.
  return static_cast<int>(std::ceil(copy->size().height())) + 2 * frameWidth();
}

QSize SelectableTextBlock::sizeHint() const { return QSize(kPreferredWidth, heightForWidth(kPreferredWidth)); }

// Width 0 lets a layout narrow the block freely, as the text can break anywhere; one line of
// height always remains.
QSize SelectableTextBlock::minimumSizeHint() const { return QSize(0, fontMetrics().height()); }

}  // namespace brisvale
