#pragma once

#include <QString>

#include <exception>

#include "connection_rules/candidate_fallback_planner.h"

namespace brisvale {

class ApiException;

// The user text of a failed connect step. Tried in order, first match wins: the platform
// backend's runtime failure (its own text); the pipe or service-start codes in the error's text;
// an invalid tunnel profile; a backend error (apiErrorUserMessage); the clean-up error of a stop
// that timed out; then words of the error's text form (permission, request, VPN, tunnel stage,
// self-check); else "连接失败". The word tests are case-sensitive.
QString classifyConnectError(const std::exception_ptr& error);

// The user text of a backend error: the app-version gate's text, the text of a known error
// code, the server's message for a 400, a time-out text, or the generic one.
QString apiErrorUserMessage(const ApiException& error);

// The text form of an error as the failure rules read it (platform::describeError: a runtime
// failure's code and detail, a channel error's code and message, an invalid-state error's message).
QString connectErrorText(const std::exception_ptr& error);

class CandidateFallbackPolicy final {
 public:
  // Whether a connect attempt that failed with this error may go on with the next target of the
  // queue: never after a backend error, a runtime failure of the platform backend or an invalid
  // profile; after an invalid-state error unless it speaks of a refusal or a session change;
  // after anything else unless its text speaks of permission, sign-in or cancelling.
  static bool shouldFallbackError(const std::exception_ptr& error);
};

}  // namespace brisvale
