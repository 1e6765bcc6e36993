#include "platform/storage/secret_chunks.h"

#include "platform/core/soft_assert.h"

namespace platform {
namespace {

// Starts with a NUL byte, which text secrets do not; a secret that does begin with the marker
// is stored in parts all the same, so it is never mistaken for a head.
const QByteArray kHeadMarker("\0parts:", 7);
constexpr qsizetype kMinEntryLimit = 64;

bool isSet(char set) { return set == 'a' || set == 'b'; }

}  // namespace

SecretLayout splitSecret(const QByteArray& secret, qsizetype entryLimit, char set) {
  BRISVALE_ASSERT(entryLimit >= kMinEntryLimit, entryLimit = kMinEntryLimit);
  BRISVALE_ASSERT(isSet(set), set = 'a');
  SecretLayout layout;
  if (secret.size() <= entryLimit && !secret.startsWith(kHeadMarker)) {
    layout.head = secret;
    return layout;
  }
  for (qsizetype offset = 0; offset < secret.size(); offset += entryLimit) {
    layout.parts << secret.mid(offset, entryLimit);
  }
  layout.head = kHeadMarker + QByteArray(1, set) + ':' + QByteArray::number(layout.parts.size()) + ':' +
                QByteArray::number(secret.size());
  return layout;
}

std::optional<SecretHead> parseSecretHead(const QByteArray& entry) {
  if (!entry.startsWith(kHeadMarker)) {
    return std::nullopt;
  }
  const QList<QByteArray> fields = entry.mid(kHeadMarker.size()).split(':');
  SecretHead head;
  bool countOk = false;
  bool lengthOk = false;
  if (fields.size() == 3 && fields[0].size() == 1 && isSet(fields[0][0])) {
    head.set = fields[0][0];
    head.partCount = fields[1].toInt(&countOk);
    head.length = fields[2].toLongLong(&lengthOk);
  }
  if (!countOk || !lengthOk || head.partCount < 0 || head.length < 0) {
    // A marker with a damaged head: still a head, one that no parts can fit.
    return SecretHead{'a', -1, -1};
  }
  return head;
}

std::optional<QByteArray> joinSecret(const QByteArray& head, const QList<QByteArray>& parts) {
  const std::optional<SecretHead> parsed = parseSecretHead(head);
  if (!parsed) {
    return parts.isEmpty() ? std::optional<QByteArray>(head) : std::nullopt;
  }
  if (parsed->partCount != parts.size()) {
    return std::nullopt;
  }
  QByteArray secret;
  secret.reserve(parsed->length);
  for (const QByteArray& part : parts) {
    secret += part;
  }
  if (secret.size() != parsed->length) {
    return std::nullopt;
  }
  return secret;
}

char nextSecretSet(const std::optional<QByteArray>& currentHead) {
  if (!currentHead) {
    return 'a';
  }
  const std::optional<SecretHead> head = parseSecretHead(*currentHead);
  return head && head->partCount >= 0 && head->set == 'a' ? 'b' : 'a';
}

QString secretPartName(const QString& name, char set, int index) {
  return name + QLatin1Char('#') + QLatin1Char(set) + QString::number(index);
}

}  // namespace platform
