#pragma once

#include <QByteArray>
#include <QString>

#include "platform/http/testing/https_test_server.h"

namespace devstack {

using platform::testing::TestResponse;

// Scripted failures of the backend simulator, as answers to hand to
// BackendSimulator::failNext or ::setFault.

// An error body {"error": code, "message": message} with the status (message left out when
// empty).
TestResponse apiError(int status, const QString& code, const QString& message = {});
// "err_membership_expired" and "err_device_limit_reached" as the backend sends them.
TestResponse membershipExpired(int status = 403);
TestResponse deviceLimitReached(int status = 403);
// 401 with "err_invalid_token".
TestResponse unauthorized();
// A status with a plain-text body, as a failing proxy or server answers (500, 502, 503, ...).
TestResponse serverError(int status = 500);
// A JSON list where the client expects an object.
TestResponse listInsteadOfObject(int status = 200);
// A body that claims to be JSON and does not parse.
TestResponse malformedJson(int status = 200);
// Never answers (the client's receive limit ends the request).
TestResponse stall();
// Sends the head, then stalls the body.
TestResponse stallAfterHeaders(int status = 200);
// Closes the connection without an answer.
TestResponse closeWithoutAnswer();

}  // namespace devstack
