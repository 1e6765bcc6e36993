#pragma once

#include <QString>

namespace brisvale {

// A redacted line longer than this is cut to kRedactedLineKeep code units plus a marker.
inline constexpr qsizetype kRedactedLineCap = 2048;
inline constexpr qsizetype kRedactedLineKeep = 2040;

// The eight replacement rules of diagnostic text, in order, without the length cap:
//  1. an "Authorization" assignment, with its scheme word and credential -> "auth_header=***"
//  2. "Bearer" and its credential -> "auth_credential=***"
//  3. a run of 48 or more Base64 characters -> "b64[<length>]"
//  4. a key/password/token/secret assignment -> "<name>=***"; a quoted key followed by ":"
//     keeps its key and gets the value "***"
//  5-8. the words authorization, bearer, token, password -> auth_header, auth_credential,
//     credential, credential (also inside longer words)
// Works on UTF-16 code units (lone surrogates are ordinary units), in time linear in the text;
// letter case is folded for ASCII only and blanks are those of ECMAScript's \s.
QString applyDiagnosticRedactionRules(const QString& text);

// Every token of "eyJ" and three dot-separated Base64url parts (eyJ[A-Za-z0-9_-]+ and twice
// \.[A-Za-z0-9_-]+, case significant) replaced by "jwt=***", as a global replace of that
// pattern would, but on any UTF-16 text, lone surrogates included.
QString redactJwtTokens(const QString& text);

// The rules above, then the cap: a result over kRedactedLineCap units becomes its first
// kRedactedLineKeep units, "…[truncated len=", the length of `text` and "]".
QString redactDiagnosticLine(const QString& text);

}  // namespace brisvale
