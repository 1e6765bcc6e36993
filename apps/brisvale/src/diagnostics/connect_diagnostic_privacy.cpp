/*
 * Turns ids, host names, addresses and error texts into the forms that connect diagnostics may
 * carry. Ids and hosts end in the two-argument hashId, to which the shorter form adds the build's
 * salt, while error texts pass through the line redactor and then the token replacement.
 */
#include "diagnostics/connect_diagnostic_privacy.h"

#include <QCryptographicHash>
#include <QStringList>

#include "config/build_settings.h"
#include "diagnostics/diagnostic_redaction.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

// 32 hexadecimal characters are 16 bytes, half of the SHA-256 digest.
constexpr qsizetype kHashChars = 32;

}  // namespace

QString ConnectDiagnosticPrivacy::salt() { return BuildSettings::text(BuildSettings::diagHashSalt); }

QString ConnectDiagnosticPrivacy::hashId(const QString& id) { return hashId(id, salt()); }

QString ConnectDiagnosticPrivacy::hashId(const QString& id, const QString& salt) {
  const QString trimmed = platform::trimWs(id);
  if (trimmed.isEmpty()) return {};
  // Changing the separator, the order or the trimming changes every hash, so new values would no
  // longer match earlier ones.
  const QByteArray input = (salt + u':' + trimmed).toUtf8();
  const QByteArray hex = QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex();
  return QString::fromLatin1(hex.left(kHashChars));
}

std::optional<QString> ConnectDiagnosticPrivacy::hashEndpointHost(const std::optional<QString>& host) {
  if (!host || platform::isBlank(*host)) return std::nullopt;
  // Host names ignore case, so "Host.Example" and "host.example" must give one hash.
  return hashId(platform::trimWs(*host).toLower());
}

std::optional<QString> ConnectDiagnosticPrivacy::maskIpv4(const std::optional<QString>& address) {
  if (!address || platform::isBlank(*address)) return std::nullopt;
  const QStringList parts = platform::trimWs(*address).split(u'.');
  // An IPv6 address such as "2001:db8::1" has no dots, makes one part and is dropped.
  if (parts.size() != 4) return std::nullopt;
  return parts[0] + u'.' + parts[1] + u'.' + parts[2] + QStringLiteral(".x");
}

QString ConnectDiagnosticPrivacy::sanitizeErrorMessage(const std::optional<QString>& text) {
  if (!text || platform::isBlank(*text)) return {};
  return sanitizeConnectDiagnosticValue(redactDiagnosticLine(*text));
}

QString sanitizeConnectDiagnosticValue(const QString& text) { return redactJwtTokens(redactDiagnosticLine(text)); }

}  // namespace brisvale
