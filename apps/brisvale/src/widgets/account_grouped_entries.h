#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/compact_action_group.h"

namespace brisvale {

class Divider;

// An account entry: a CompactRow whose subtitle keeps its gap and line even when empty, with
// a chevron pointing right, and below it, when `divider` is set, a 1 px divider indented 44.
// Without a tap action it looks the same but does not react.
class AccountGroupedEntry final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDividerIndent = 44;

  AccountGroupedEntry(char16_t icon, const QString& title, const QString& subtitle, TapAction action, bool divider,
                      QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AccountGroupedEntry)

  CompactRow& row() const { return *row_; }
  // None: the entry stops reacting (the hub's invite entry while its summary loads).
  void setAction(TapAction action) { row_->setAction(std::move(action)); }
  void setTexts(const QString& title, const QString& subtitle) { row_->setTexts(title, subtitle); }
  bool hasDivider() const;

 private:
  CompactRow* row_;
  Divider* divider_ = nullptr;
};

// The entries in order in one GlassCard without inner padding; it adds no dividers of its own
// (callers set the divider flag on every entry but the last).
class AccountGroupedEntries final : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of the entries.
  explicit AccountGroupedEntries(const QList<QWidget*>& entries, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AccountGroupedEntries)

  const QList<QWidget*>& entries() const { return entries_; }

 private:
  QList<QWidget*> entries_;
};

}  // namespace brisvale
