#pragma once

// One node of an application's accessible tree as a reader over the accessibility bus saw it,
// and the line format the tree reader prints it in (one JSON object a line), so the tests can
// read what the reader saw.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace brisvale::testing {

struct AccessibleNodeRecord {
  int depth = 0;  // 0: the application
  QString role;   // the bus's role name ("label", "push button", ...)
  QString name;
  QString description;
  QString text;          // the text interface's whole text; empty without one
  bool showing = false;  // shown on the screen (its state set holds "showing")
  bool placed = true;    // its parent and index in it (Parent, GetIndexInParent) are where it was found

  bool operator==(const AccessibleNodeRecord&) const = default;
};

// One line, without its line feed.
QByteArray toRecordLine(const AccessibleNodeRecord& record);
// None for a line that is not a record.
std::optional<AccessibleNodeRecord> parseRecordLine(QByteArrayView line);
// Every record of the reader's output, in order; lines that are not records are skipped.
QList<AccessibleNodeRecord> parseRecords(QByteArrayView output);

}  // namespace brisvale::testing
