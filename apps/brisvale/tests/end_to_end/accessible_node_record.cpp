/*
 * Writes one accessible node as compact JSON and reads such lines back. parseRecords cuts a whole
 * output at its line feeds and passes each piece to parseRecordLine, which insists only on a
 * numeric depth and a string role. The key strings stand on both sides, so a key changed in one
 * function must change in the other.
 */
#include "accessible_node_record.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace brisvale::testing {

QByteArray toRecordLine(const AccessibleNodeRecord& record) {
  const QJsonObject object{
      {QStringLiteral("depth"), record.depth},  {QStringLiteral("role"), record.role},
      {QStringLiteral("name"), record.name},    {QStringLiteral("description"), record.description},
      {QStringLiteral("text"), record.text},    {QStringLiteral("showing"), record.showing},
      {QStringLiteral("placed"), record.placed}};
  // A line feed inside a name or text is escaped by the JSON writer, so a record stays on one
  // line.
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AccessibleNodeRecord> parseRecordLine(QByteArrayView line) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  if (!object.value(QStringLiteral("depth")).isDouble() || !object.value(QStringLiteral("role")).isString()) {
    return std::nullopt;
  }
  AccessibleNodeRecord record;
  record.depth = object.value(QStringLiteral("depth")).toInt();
  record.role = object.value(QStringLiteral("role")).toString();
  record.name = object.value(QStringLiteral("name")).toString();
  record.description = object.value(QStringLiteral("description")).toString();
  record.text = object.value(QStringLiteral("text")).toString();
  record.showing = object.value(QStringLiteral("showing")).toBool();
  // A line without this key reads as placed, like the struct's own default; a missing showing
  // reads as false.
  record.placed = object.value(QStringLiteral("placed")).toBool(true);
  return record;
}

QList<AccessibleNodeRecord> parseRecords(QByteArrayView output) {
  QList<AccessibleNodeRecord> records;
  // The empty piece after the last line feed fails to parse and is dropped.
  for (const QByteArray& line : output.toByteArray().split('\n')) {
    if (std::optional<AccessibleNodeRecord> record = parseRecordLine(line)) records.append(*std::move(record));
  }
  return records;
}

}  // namespace brisvale::testing
