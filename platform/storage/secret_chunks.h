#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// Windows Credential Manager holds at most this many bytes in one credential.
inline constexpr qsizetype kCredentialBlobLimit = 2560;

// How one secret is laid out over entries that hold at most a given number of bytes.
//
// A secret that fits in one entry (and does not begin with the head marker) is stored as it
// is under its own name, as any other writer would have stored it. A longer one is cut into
// parts stored under secretPartName(name, set, 1..n), and the name's own entry holds a head:
// the marker, the set ('a' or 'b'), the number of parts and the total length. A new secret
// always goes to the set the current head does not name and its head is written last, so a
// write that stops half-way leaves the old secret whole.
struct SecretLayout {
  QByteArray head;          // the entry under the secret's own name
  QList<QByteArray> parts;  // empty when the head is the secret itself
};

struct SecretHead {
  char set = 'a';
  int partCount = 0;
  qsizetype length = 0;
};

// `entryLimit` must leave room for a head (at least 64 bytes); `set` is 'a' or 'b'.
SecretLayout splitSecret(const QByteArray& secret, qsizetype entryLimit, char set);
// The secret back from its entries; nullopt when they do not fit together.
std::optional<QByteArray> joinSecret(const QByteArray& head, const QList<QByteArray>& parts);
// The head of a secret stored in parts; nullopt when the entry is the secret itself.
std::optional<SecretHead> parseSecretHead(const QByteArray& entry);
// The set a new secret goes to, given the current head entry (or none).
char nextSecretSet(const std::optional<QByteArray>& currentHead);
// "<name>#<set><index>", index from 1.
QString secretPartName(const QString& name, char set, int index);

}  // namespace platform
