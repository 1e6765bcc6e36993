/*
 * Turns account operations into HTTP requests to the backend and its JSON answers into model
 * values. Calls made for a signed-in user go through the sender's sendAuthorized, while sign-in,
 * registration, password reset and the plan list use plain send. At construction the sender
 * receives the two functions that build this client's errors, one for a transport failure and one
 * for an absent credential. Private static readers convert users, devices and tokens, and the
 * model classes parse the rest. membership() alone combines two requests, trying the billing
 * endpoint before the older one.
 */
#include "services/membership_api_service.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

#include "models/store_products_parser.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "services/backend_request.h"

namespace brisvale {

using platform::HttpRequest;
using platform::Json;
using platform::TransportError;

namespace {

// Goes into the bodies of sign-in, both registration steps and the reset-code request.
// confirmPasswordReset and the account deletion calls do not send it.
const QString kPlatform = QStringLiteral("android");

std::string utf8(const QString& text) { return platform::toUtf8(text); }

// Both steps of registration and of password reset use this, so an email typed with other capitals
// or stray spaces in the second step still matches the first.
QString normalizedEmail(const QString& email) { return platform::trimWs(email).toLower(); }

// Leaves the key out instead of sending null or an empty string. Callers also pass plain QStrings,
// which convert to a filled optional, so for those the emptiness test is what decides.
void putWhenNonEmpty(Json& body, const char* key, const std::optional<QString>& value) {
  if (value && !value->isEmpty()) body[key] = utf8(*value);
}

qint64 retryAfterOf(const Json& body) { return platform::readInt(body, "retry_after").value_or(0); }

}  // namespace

// Both callbacks are static functions, so the sender needs no pointer back to this object. The
// scheduler is kept by reference and must outlive the service.
MembershipApiService::MembershipApiService(AuthTokenStore& tokens, platform::HttpClientOptions options,
                                           platform::Scheduler& scheduler)
    : scheduler_(scheduler),
      sender_(tokens, std::move(options),
              {.mapFailure = &_mapTransportError, .missingCredential = &MembershipApiException::missingCredential}) {}

MembershipApiService::~MembershipApiService() = default;

const Json& MembershipApiService::asMap(const Json& value) { return platform::objectOrEmpty(value); }

QCoro::Task<MembershipInfo> MembershipApiService::membership() {
  // The outcome is captured instead of thrown because the fallback has to be awaited, and C++ does
  // not allow co_await inside a catch handler.
  platform::Attempt<MembershipInfo> billing = co_await platform::attempt(billingMembership());
  if (billing.value) {
    MembershipInfo info = std::move(*billing.value);
    co_return info;
  }
  platform::handleError(
      billing.error,
      [](const MembershipApiException& error) {
        // The bare throw passes on the exception being handled, so this lambda has to run inside a
        // catch handler. Status 401 leaves membership() here, since the older endpoint needs the
        // same credential. A 500, or an error without a status, returns normally and lets the
        // fallback run.
        if (error.statusCode() == 401) throw;  // the session ended (also: no credential)
      },
      [] {
        // any other failure of the billing answer: the older endpoint answers instead
      });
  // If this request fails too, the caller sees its error and not the billing one.
  co_return co_await membershipLegacy();
}

QCoro::Task<MembershipInfo> MembershipApiService::billingMembership() {
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/billing/membership")));
  co_return BillingMembershipParser::fromJson(body);
}

QCoro::Task<MembershipInfo> MembershipApiService::membershipLegacy() {
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/membership")));
  co_return LegacyMembershipParser::fromJson(body);
}

QCoro::Task<UserInfo> MembershipApiService::me() {
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/me")));
  co_return _userFromJson(platform::readObject(body, "user"));
}

QCoro::Task<DeviceListResult> MembershipApiService::devices(QString currentDeviceId) {
  // Fetched before the wait, so the code after it touches no member of this object.
  platform::Scheduler& scheduler = scheduler_;
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/devices")));
  // Read once, after the answer has arrived, so the devices without a last-seen time in one list
  // share the same default.
  const platform::UtcTime now = scheduler.now();
  DeviceListResult result;
  for (const Json* element : platform::readObjectItems(body, "devices")) {
    DeviceInfo device = _deviceFromJson(*element, currentDeviceId, now);
    // _deviceFromJson fills revokedAt from "revoked_at", and a device that has one is dropped
    // here.
    if (!device.revokedAt) result.devices.append(std::move(device));
  }
  result.remainingUnbindCount = platform::readInt(body, "remaining_unbind_count");
  co_return result;
}

QCoro::Task<DeviceUnbindResult> MembershipApiService::deleteDevice(QString deviceId) {
  // An empty id would leave the path as "/api/devices/", naming no device. As this is a coroutine,
  // the exception reaches the caller when the task is awaited, not at the call.
  if (platform::isBlank(deviceId)) throw std::invalid_argument("deleteDevice needs a device id");
  // Encoding keeps the id within one path segment: "a/b" is sent as "a%2Fb" and cannot address a
  // different path.
  const Json body = co_await sender_.sendAuthorized(
      HttpRequest("DELETE", QStringLiteral("/api/devices/") + platform::percentEncodePathSegment(deviceId)));
  co_return DeviceUnbindResult{platform::readInt(body, "remaining_unbind_count")};
}

QCoro::Task<QList<PlanInfo>> MembershipApiService::storeProducts() {
  // Built before the wait: g++ 12 mishandles braced lists inside a co_await operand.
  HttpRequest request = HttpRequest::get(QStringLiteral("/api/store/products"))
                            .withQuery({{QStringLiteral("product_line"), QStringLiteral("public_membership")},
                                        {QStringLiteral("available_only"), QStringLiteral("true")}});
  const Json body = co_await sender_.send(std::move(request));
  co_return StoreProductsParser::toPlanList(body);
}

QCoro::Task<AuthResult> MembershipApiService::login(QString account, QString deviceId,
                                                    std::optional<QString> deviceName, QString password) {
  Json body = Json::object();
  // The account goes out as typed, unlike the email of the registration calls, which is trimmed
  // and lowercased. The password is never altered, because spaces in it count.
  body["account"] = utf8(account);
  body["password"] = utf8(password);
  putWhenNonEmpty(body, "device_id", deviceId);
  putWhenNonEmpty(body, "device_name", deviceName);
  body["platform"] = utf8(kPlatform);
  const Json answer =
      co_await sender_.send(HttpRequest::post(QStringLiteral("/api/auth/login")).withJson(std::move(body)));
  // A successful HTTP answer can still fail here, with missingToken().
  co_return _authResultFromJson(answer);
}

QCoro::Task<RegisterRequestCodeResult> MembershipApiService::requestRegisterEmailCode(QString deviceId, QString email) {
  Json body = Json::object();
  body["email"] = utf8(normalizedEmail(email));
  putWhenNonEmpty(body, "device_id", deviceId);
  body["platform"] = utf8(kPlatform);
  const Json answer = co_await sender_.send(
      HttpRequest::post(QStringLiteral("/api/auth/register/request-code")).withJson(std::move(body)));
  co_return RegisterRequestCodeResult{retryAfterOf(answer)};
}

// Second step of registration, after requestRegisterEmailCode, with the email normalized the same
// way. The code is trimmed, so a pasted " 123456 " is sent as "123456". Success yields a
// credential just as login() does.
QCoro::Task<AuthResult> MembershipApiService::verifyRegisterEmailCode(QString code, QString deviceId,
                                                                      std::optional<QString> deviceName, QString email,
                                                                      QString password) {
  Json body = Json::object();
  body["email"] = utf8(normalizedEmail(email));
  body["code"] = utf8(platform::trimWs(code));
  body["password"] = utf8(password);
  putWhenNonEmpty(body, "device_id", deviceId);
  putWhenNonEmpty(body, "device_name", deviceName);
  body["platform"] = utf8(kPlatform);
  const Json answer =
      co_await sender_.send(HttpRequest::post(QStringLiteral("/api/auth/register/verify")).withJson(std::move(body)));
  co_return _authResultFromJson(answer);
}

QCoro::Task<PasswordResetOkResult> MembershipApiService::requestPasswordResetCode(QString deviceId, QString email) {
  Json body = Json::object();
  body["email"] = utf8(normalizedEmail(email));
  putWhenNonEmpty(body, "device_id", deviceId);
  body["platform"] = utf8(kPlatform);
  const Json answer = co_await sender_.send(
      HttpRequest::post(QStringLiteral("/api/auth/password/reset/request-code")).withJson(std::move(body)));
  co_return PasswordResetOkResult{retryAfterOf(answer)};
}

// Second step of the reset, after requestPasswordResetCode. The result carries a waiting time and
// no token, so the user still has to sign in with the new password through login().
QCoro::Task<PasswordResetOkResult> MembershipApiService::confirmPasswordReset(QString code, QString email,
                                                                              QString newPassword) {
  Json body = Json::object();
  body["email"] = utf8(normalizedEmail(email));
  body["code"] = utf8(platform::trimWs(code));
  body["new_password"] = utf8(newPassword);
  const Json answer = co_await sender_.send(
      HttpRequest::post(QStringLiteral("/api/auth/password/reset/confirm")).withJson(std::move(body)));
  co_return PasswordResetOkResult{retryAfterOf(answer)};
}

QCoro::Task<AccountDeletionStatus> MembershipApiService::fetchAccountDeletionStatus() {
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/account/deletion/status")));
  co_return AccountDeletionStatus::fromJson(body);
}

QCoro::Task<AccountDeletionRequestResult> MembershipApiService::requestAccountDeletion(QString deviceId) {
  // Starting from an object matters when the device id is empty: the body is then {} and not null.
  Json body = Json::object();
  putWhenNonEmpty(body, "device_id", deviceId);
  const Json answer = co_await sender_.sendAuthorized(
      HttpRequest::post(QStringLiteral("/api/account/deletion/request")).withJson(std::move(body)));
  co_return AccountDeletionRequestResult::fromJson(answer);
}

QCoro::Task<AccountDeletionConfirmResult> MembershipApiService::confirmAccountDeletion(bool ackSubscriptionCancel,
                                                                                       QString deviceId,
                                                                                       QString password) {
  Json body = Json::object();
  body["confirmation_type"] = "password";
  body["password"] = utf8(password);
  // Sent whether true or false, so a missing acknowledgement is left to the server to judge and is
  // not stopped here.
  body["ack_subscription_cancel"] = ackSubscriptionCancel;
  putWhenNonEmpty(body, "device_id", deviceId);
  const Json answer = co_await sender_.sendAuthorized(
      HttpRequest::post(QStringLiteral("/api/account/deletion/confirm")).withJson(std::move(body)));
  co_return AccountDeletionConfirmResult::fromJson(answer);
}

QCoro::Task<InviteProfile> MembershipApiService::getInviteProfile() {
  const Json body = co_await sender_.sendAuthorized(HttpRequest::get(QStringLiteral("/api/invite/profile")));
  co_return InviteProfile::fromJson(body);
}

// Asks for the first 20 rewards of every type. Unlike getInviteChildren, it takes no offset, so
// later entries are not reachable through it.
QCoro::Task<InviteRewardsList> MembershipApiService::getInviteRewards() {
  HttpRequest request = HttpRequest::get(QStringLiteral("/api/invite/rewards"))
                            .withQuery({{QStringLiteral("limit"), QStringLiteral("20")},
                                        {QStringLiteral("offset"), QStringLiteral("0")},
                                        {QStringLiteral("type"), QStringLiteral("all")}});
  const Json body = co_await sender_.sendAuthorized(std::move(request));
  co_return InviteRewardsList::fromJson(body);
}

QCoro::Task<InviteChildrenList> MembershipApiService::getInviteChildren(int offset) {
  HttpRequest request = HttpRequest::get(QStringLiteral("/api/invite/children"))
                            .withQuery({{QStringLiteral("limit"), QStringLiteral("20")},
                                        {QStringLiteral("offset"), QString::number(offset)}});
  const Json body = co_await sender_.sendAuthorized(std::move(request));
  co_return InviteChildrenList::fromJson(body);
}

UserInfo MembershipApiService::_userFromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  UserInfo user;
  user.id = platform::readTextOr(map, "id", {});
  std::optional<QString> name;
  // Order of preference for the shown name; the first key that yields a text wins. An answer with
  // "username" and "email" but no "display_name" shows the username.
  for (const char* key : {"display_name", "username", "email", "phone"}) {
    name = platform::readText(map, key);
    if (name) break;
  }
  if (name) {
    user.displayName = *name;
  } else {
    // Last resort when none of the four keys gave a name: id "42" shows as "用户 42", and without an
    // id the general text is used.
    user.displayName = user.id.isEmpty() ? QStringLiteral("已登录用户") : QStringLiteral("用户 ") + user.id;
  }
  user.email = platform::readNonEmptyText(map, "email");
  user.phoneMasked = platform::readNonEmptyText(map, "phone");
  user.createdAt = platform::readTime(map, "created_at");
  const QString role = platform::trimWs(platform::readTextOr(map, "role", {}));
  // A missing role and one made of spaces both become "user", so the field is never empty.
  user.role = role.isEmpty() ? QStringLiteral("user") : role;
  // Not read from the answer: me() gets this far only after an authorized request has succeeded.
  user.authStatus = AuthStatus::authenticated;
  return user;
}

DeviceInfo MembershipApiService::_deviceFromJson(const Json& object, const QString& currentDeviceId,
                                                 platform::UtcTime now) {
  const Json& map = platform::objectOrEmpty(object);
  const QString deviceId = platform::readTextOr(map, "device_id", {});
  DeviceInfo device;
  // The entry has two identifiers. With "id" "7" and "device_id" "abc", device.id is "7", the
  // value deleteDevice expects, while the current-device test below compares "abc". Without "id",
  // "device_id" serves as both.
  device.id = platform::readTextOr(map, "id", deviceId);
  device.name = platform::readNonEmptyText(map, "device_name").value_or(deviceId);
  device.platform = platform::readTextOr(map, "platform", QStringLiteral("unknown"));
  device.lastSeenAt = platform::readTime(map, "last_seen_at").value_or(now);
  device.isCurrent = deviceId == currentDeviceId;
  device.revokedAt = platform::readTime(map, "revoked_at");
  return device;
}

AuthResult MembershipApiService::_authResultFromJson(const Json& body) {
  // An answer that is not an object reads as an empty one, so it too ends in missingToken().
  const QString token = platform::readTextOr(platform::objectOrEmpty(body), "token", {});
  if (token.isEmpty()) throw MembershipApiException::missingToken();
  return AuthResult{token};
}

// Picks the message in order: the server's error text, its code, the transport's description, then
// a fixed text. For status 429 with an empty error and code "too_many", the message and the code
// are both "too_many", and toString() gives "[too_many] too_many".
MembershipApiException MembershipApiService::_mapTransportError(const TransportError& failure) {
  const std::optional<int> status = failure.statusCode();
  if (const std::optional<backend_request::ErrorBody> body = backend_request::ErrorBody::of(failure)) {
    const auto withMessage = [&](const QString& message) {
      return MembershipApiException(message, body->code, status, body->retryAfter, body->nextAllowedAt,
                                    body->remainingUnbindCount);
    };
    if (body->error && !body->error->isEmpty()) return withMessage(*body->error);
    if (body->code && !body->code->isEmpty()) return withMessage(*body->code);
  }
  // Reached when there is no error body, or when its error and code are both missing or empty.
  // Only the status is carried over then.
  const QString message = failure.message().isEmpty() ? QStringLiteral("网络请求失败") : failure.message();
  return MembershipApiException(message, std::nullopt, status);
}

}  // namespace brisvale
