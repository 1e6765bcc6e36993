#pragma once

#include <QString>

#include <optional>

namespace brisvale {

// Hashing and masking of identifiers in connect diagnostics. The hashes are salted with a
// build-time setting so support tooling can match them; they are pseudonyms, not anonymous:
// anyone with the salt can test guesses of low-entropy identifiers.
class ConnectDiagnosticPrivacy final {
 public:
  // The build's salt (BuildSettings::diagHashSalt).
  static QString salt();

  // The trimmed id hashed as SHA-256 over the UTF-8 of salt, ":" and id, the first 32 lower-case
  // hexadecimal characters; the empty text for a blank id.
  static QString hashId(const QString& id);
  static QString hashId(const QString& id, const QString& salt);
  // hashId of the trimmed host in lower case; absent for an absent or blank host.
  static std::optional<QString> hashEndpointHost(const std::optional<QString>& host);
  // "a.b.c.x" for a trimmed text of exactly four dot-separated parts (not checked to be
  // numbers); absent otherwise.
  static std::optional<QString> maskIpv4(const std::optional<QString>& address);
  // The empty text for an absent or blank text; otherwise the redacted line, sanitised (so the
  // redactor runs twice, and the second cap marker counts the once-redacted length).
  static QString sanitizeErrorMessage(const std::optional<QString>& text);
};

// The redacted line with every token of "eyJ" and three dot-separated Base64url parts
// replaced by "jwt=***".
QString sanitizeConnectDiagnosticValue(const QString& text);

}  // namespace brisvale
