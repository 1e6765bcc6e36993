/*
 * Gives GoogleTest readable text for Qt strings, lists and addresses in failure messages.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <ostream>

// GoogleTest prints these as text (their UTF-8), not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  // The separator goes before each text but the first: a and b print as {"a", "b"}.
  for (qsizetype i = 0; i < texts.size(); ++i) *out << (i ? ", \"" : "\"") << texts.at(i).toStdString() << '"';
  *out << '}';
}
inline void PrintTo(const QUrl& url, std::ostream* out) { *out << url.toString().toStdString(); }
