#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/tappable.h"

namespace brisvale {

class ElidedLabel;
class GlassCard;
class IconLabel;

// The rows of the compact layout kit (CompactActionRow, AccountGroupedEntry): padding 12
// across and 10 up and down; the icon at 22 px in the accent, a gap of 10, the title
// (body-medium, weight 600) above the subtitle (body-small, muted, line height 1.25, at most
// two lines, cut with an ellipsis), the trailing icon at 18 px, muted. The Tappable finish;
// the tint keeps off the card's rounded corners.
class CompactRow : public Tappable {
  Q_OBJECT

 public:
  enum class EmptySubtitle {
    hidden,  // an empty subtitle takes no line and no gap
    kept,    // an empty subtitle keeps its gap and one empty line
  };

  CompactRow(char16_t icon, const QString& title, const QString& subtitle, TapAction action, char16_t trailingIcon,
             EmptySubtitle emptySubtitle, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CompactRow)

  void setTexts(const QString& title, const QString& subtitle);
  QString title() const;
  QString subtitle() const;
  ElidedLabel& titleLabel() const { return *title_; }
  ElidedLabel& subtitleLabel() const { return *subtitle_; }
  IconLabel& leadingIcon() const { return *icon_; }
  IconLabel& trailingIcon() const { return *trailing_; }

 private:
  void applySubtitleRule();

  IconLabel* icon_;
  ElidedLabel* title_;
  QWidget* gap_;
  ElidedLabel* subtitle_;
  IconLabel* trailing_;
  EmptySubtitle emptySubtitle_;
};

// A tappable row; the subtitle shows below the title only when it is not empty. A tap
// anywhere on the row runs the action. The callers pass a chevron pointing right for rows
// that open a screen, an open-in-new icon for pages opened outside the application.
class CompactActionRow final : public CompactRow {
  Q_OBJECT

 public:
  CompactActionRow(char16_t icon, const QString& title, const QString& subtitle, TapAction action,
                   char16_t trailingIcon, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CompactActionRow)
};

// The rows in order in one GlassCard without inner padding, a 1 px divider indented 48 from
// the start between consecutive rows (none above the first or below the last).
class CompactActionGroup final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDividerIndent = 48;

  // Takes ownership of the rows.
  explicit CompactActionGroup(const QList<CompactActionRow*>& rows, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CompactActionGroup)

  const QList<CompactActionRow*>& rows() const { return rows_; }
  GlassCard& card() const { return *card_; }

 private:
  GlassCard* card_;
  QList<CompactActionRow*> rows_;
};

}  // namespace brisvale
