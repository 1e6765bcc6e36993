/*
 * Answers sign-in, account, device, invitation and plan list requests of a simulated backend from
 * users held in memory. The constructor seeds two users; install then registers the handlers and
 * keeps pointers to the routes and the state. Login and registration bind a device and issue a
 * token, and authorized turns that token back into a User for the endpoints that need one. A token
 * counts only while both tokenOwner_ and BackendState know it. Handlers change the stored users
 * directly, so a request sees the effects of earlier ones.
 */
#include "tools/devstack/backend/account_area.h"

#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "platform/http/http_request.h"
#include "tools/devstack/backend/answer_json.h"

namespace devstack {
namespace {

using platform::Json;

QString normalizedEmail(const QString& email) { return platform::trimWs(email).toLower(); }

// The code is built as text, one digit from 0 to 9 at a time, so leading zeros survive: "004217"
// is a possible six-digit code and must be compared as a string, not as a number.
QString randomDigits(int count) {
  QString code;
  for (int i = 0; i < count; ++i) code += QChar(u'0' + QRandomGenerator::global()->bounded(10));
  return code;
}

}  // namespace

// The extra members are copied last, so one named "error" or "code" would replace the value set
// here.
TestResponse accountError(int status, const QString& code, const QString& error, const Json& extra) {
  Json body = Json::object();
  body["error"] = utf8(error);
  body["code"] = utf8(code);
  for (const auto& [key, value] : extra.items()) body[key] = value;
  return TestResponse::json(status, body);
}

// Even indexes are connected invitees, odd ones are only registered. For a count of 2 the list
// holds u1*** (qualified, 3 days) and u2*** (registered, null first connection, 0 days). A count
// of zero or less gives an empty list.
QList<Json> AccountArea::sampleInvitees(int count) {
  QList<Json> list;
  for (int i = 0; i < count; ++i) {
    list.append(Json{{"masked_account", utf8(QStringLiteral("u%1***@example.com").arg(i + 1))},
                     {"registered_at", "2026-05-01T08:00:00Z"},
                     {"first_connect_at", i % 2 == 0 ? Json("2026-05-02T09:00:00Z") : Json(nullptr)},
                     {"status", i % 2 == 0 ? "qualified" : "registered"},
                     {"reward_status_summary", i % 2 == 0 ? "已发放" : "待首次连接"},
                     {"total_points_from_this_invitee", 0},
                     {"total_days_from_this_invitee", i % 2 == 0 ? 3 : 0}});
  }
  return list;
}

// Runs before install, while routes_ is still null, so addUser gives out ids but registers no
// delete routes yet. Alice becomes user 1001 with device 501, Bob user 1002. Plan and device times
// are relative to the moment of construction.
AccountArea::AccountArea() {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  User alice;
  alice.email = QString::fromLatin1(kAliceEmail);
  alice.password = QString::fromLatin1(kAlicePassword);
  alice.displayName = QStringLiteral("Alice");
  alice.planCode = QStringLiteral("public_1m");
  alice.planName = QStringLiteral("月卡");
  alice.planEndsAt = now.addDays(30);
  alice.deviceLimit = 3;
  alice.activeSubscription = true;
  alice.inviteCode = QStringLiteral("ALICE01");
  // The first member, the binding id, stays empty because addUser overwrites it with the next
  // number.
  alice.devices.append(Device{QString(), QStringLiteral("android-alice-phone"), QStringLiteral("Alice's phone"),
                              QStringLiteral("android"), now.addDays(-1), std::nullopt});
  // The second invitee has an empty string for first_connect_at, where sampleInvitees uses null. A
  // client therefore meets both ways of saying "not connected yet".
  alice.inviteChildren = {
      Json{{"masked_account", "c***@example.com"},
           {"registered_at", "2026-06-01T08:00:00Z"},
           {"first_connect_at", "2026-06-02T09:00:00Z"},
           {"status", "qualified"},
           {"reward_status_summary", "已发放"},
           {"total_points_from_this_invitee", 10},
           {"total_days_from_this_invitee", 3}},
      Json{{"masked_account", "d***@example.com"},
           {"registered_at", "2026-06-10T08:00:00Z"},
           {"first_connect_at", ""},
           {"status", "registered"},
           {"reward_status_summary", "待首次连接"},
           {"total_points_from_this_invitee", 0},
           {"total_days_from_this_invitee", 1}},
  };
  // The two rewards add up to 1 + 3 = 4 days, the figure inviteProfile reports as
  // total_bonus_days_earned. Change them together.
  alice.inviteRewards = {
      Json{{"reward_type", "register_invitee"},
           {"status", "granted"},
           {"created_at", "2026-06-01T08:00:00Z"},
           {"related_invitee_masked_account", "c***@example.com"},
           {"display_text", "+1 天"},
           {"amount", 1}},
      Json{{"reward_type", "first_connect_inviter"},
           {"status", "granted"},
           {"created_at", "2026-06-02T09:00:00Z"},
           {"related_invitee_masked_account", "c***@example.com"},
           {"display_text", "+3 天"},
           {"amount", 3}},
  };
  addUser(std::move(alice));

  // With no planCode Bob gets the free branch of billing and "none" from legacy. The default
  // deviceLimit of 1 means a second device is refused until the first is unbound.
  User bob;
  bob.email = QString::fromLatin1(kBobEmail);
  bob.password = QString::fromLatin1(kBobPassword);
  bob.displayName = QStringLiteral("Bob");
  bob.inviteCode = QStringLiteral("BOB0002");
  addUser(std::move(bob));

  // The entries differ in shape: the price is a number, the string "2399" or absent, and currency,
  // max_devices and is_available are present only in some. Making them uniform would take those
  // cases away from clients that read the list.
  products_ = Json::array({
      Json{{"product_code", "public_7d"},
           {"title", "7 天"},
           {"period_label", "7 天"},
           {"price_cents", 599},
           {"currency", "USD"},
           {"max_devices", 2},
           {"traffic_quota_gb", 100},
           {"is_available", true}},
      Json{{"product_code", "public_1m"},
           {"title", "月卡"},
           {"period_label", "1 个月"},
           {"price_cents", 999},
           {"currency", "USD"},
           {"highlight", "recommended"},
           {"max_devices", 3},
           {"traffic_quota_gb", 500},
           {"crypto_gateway", {{"supports_nowpayments", true}, {"supports_manual_usdt_fallback", true}}}},
      Json{{"product_code", "public_3m"},
           {"title", "季卡"},
           {"period_label", "3 个月"},
           {"price_cents", "2399"},
           {"max_devices", 3}},
      Json{{"product_code", "trial"}, {"title", "试用"}},
      Json{{"product_code", "gold_vip"}, {"title", "VIP"}},
      Json{{"product_code", "public_12m"}, {"title", "年卡"}, {"price_cents", 7999}, {"is_available", false}},
  });
}

// Ids given by the caller are overwritten. The e-mail is stored as passed, so it must already be
// trimmed and lower-case or user() will not find it. Each User has its own heap allocation, so the
// returned reference survives growth of users_ and ends only when the account is removed.
AccountArea::User& AccountArea::addUser(User user) {
  user.id = QString::number(nextUserId_++);
  for (Device& device : user.devices) device.id = QString::number(nextDeviceId_++);
  users_.push_back(std::make_unique<User>(std::move(user)));
  User& added = *users_.back();
  // Before install there is nowhere to register routes; install catches up for the users added
  // until then.
  if (routes_ != nullptr) {
    for (const Device& device : added.devices) addDeleteRoute(device);
  }
  return added;
}

// The pointer refers to the stored user, so changes through it show in later answers. It becomes
// invalid when confirmDeletion removes the account.
AccountArea::User* AccountArea::user(const QString& email) {
  const QString wanted = normalizedEmail(email);
  for (auto& user : users_) {
    if (user->email == wanted) return user.get();
  }
  return nullptr;
}

// Returns a copy. After a successful verifyRegistration the code is used up and this gives
// nullopt.
std::optional<QString> AccountArea::registrationCode(const QString& email) const {
  const auto it = registrationCodes_.find(normalizedEmail(email));
  return it == registrationCodes_.end() ? std::nullopt : std::optional<QString>(*it);
}

// requestCode stores a reset code only for a known address, so nullopt here reveals what its
// answer does not: that no code was made.
std::optional<QString> AccountArea::resetCode(const QString& email) const {
  const auto it = resetCodes_.find(normalizedEmail(email));
  return it == resetCodes_.end() ? std::nullopt : std::optional<QString>(*it);
}

// Clears the times for registration and reset alike, so the next request for a code is accepted at
// once. Codes already stored stay usable.
void AccountArea::resetCodeCooldowns() { lastCodeAt_.clear(); }

// An unknown address gives an empty list, which makes revokeSessions do nothing for it.
QList<QString> AccountArea::tokensOf(const QString& email) const {
  QList<QString> tokens;
  const auto found = std::find_if(users_.begin(), users_.end(),
                                  [&](const auto& user) { return user->email == normalizedEmail(email); });
  if (found == users_.end()) return tokens;
  for (auto it = tokenOwner_.begin(); it != tokenOwner_.end(); ++it) {
    if (it.value() == (*found)->id) tokens.append(it.key());
  }
  // QHash has no useful order. Sorting as text works because issueToken pads the number to six
  // digits: "dev-000009-..." comes before "dev-000010-...", whereas unpadded 10 would sort before
  // 9.
  std::sort(tokens.begin(), tokens.end());  // issued with increasing numbers
  return tokens;
}

// Goes from token to user id to user, so the result is the address the account has now. Whitespace
// around the token is ignored.
std::optional<QString> AccountArea::emailOfToken(const QString& token) const {
  const auto owner = tokenOwner_.find(platform::trimWs(token));
  if (owner == tokenOwner_.end()) return std::nullopt;
  for (const auto& user : users_) {
    if (user->id == *owner) return user->email;
  }
  return std::nullopt;
}

// tokensOf returns a separate list, so removing entries from tokenOwner_ during the loop does not
// disturb the iteration. Both records are cleared, since other parts of the simulator ask
// BackendState and not this class.
void AccountArea::revokeSessions(const QString& email) {
  for (const QString& token : tokensOf(email)) {
    tokenOwner_.remove(token);
    if (state_ != nullptr) state_->revokeToken(token);
  }
}

// The counter is static, so it runs on across all AccountArea objects in the process and two of
// them never share a number. The first token starts with "dev-000001-", followed by a random
// 64-bit value in hex.
QString AccountArea::issueToken(User& user) {
  static int counter = 0;
  const QString token = QStringLiteral("dev-%1-%2")
                            .arg(++counter, 6, 10, QLatin1Char('0'))
                            .arg(QString::number(QRandomGenerator::global()->generate64(), 16));
  tokenOwner_.insert(token, user.id);
  if (state_ != nullptr) state_->acceptToken(token);
  return token;
}

// A request without a device id succeeds and binds nothing. Revoked bindings are skipped, so they
// take no place under the limit, and a device that returns after an unbind gets a new entry with a
// new id.
bool AccountArea::bindDevice(User& user, const QString& deviceId, const QString& name, const QString& platform) {
  if (deviceId.isEmpty()) return true;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  int active = 0;
  for (Device& device : user.devices) {
    if (device.revokedAt) continue;
    // A device already bound is accepted inside the loop, before the limit is checked, so it can
    // sign in again when the user is at the limit. An empty name leaves the stored one in place.
    if (device.deviceId == deviceId) {
      device.lastSeenAt = now;
      if (!name.isEmpty()) device.name = name;
      return true;
    }
    ++active;
  }
  // With Alice's limit of 3 and one phone bound, two more devices fit; the next finds active at 3
  // and is refused.
  if (active >= user.deviceLimit) return false;
  Device device{QString::number(nextDeviceId_++), deviceId, name, platform, now, std::nullopt};
  user.devices.append(device);
  addDeleteRoute(device);
  return true;
}

// Each binding gets a route of its own, such as /api/devices/501. The id is captured by value
// because the Device may move when the list grows. The route stays after an unbind, and
// deleteDevice then answers 404. Needs routes_, so install must have run.
void AccountArea::addDeleteRoute(const Device& device) {
  const QByteArray path = "/api/devices/" + platform::percentEncodePathSegment(device.id).toUtf8();
  routes_->add(
      "DELETE", path, QStringLiteral("delete_device"),
      authorized([id = device.id, this](User& user, const RecordedRequest&) { return deleteDevice(user, id); }));
}

// The returned handler captures this, so the area must outlive the routes that hold it. The user
// is looked up again on every request, which is why a revoked token or a removed account takes
// effect immediately.
AccountArea::Handler AccountArea::authorized(std::function<TestResponse(User&, const RecordedRequest&)> handler) {
  return [this, handler = std::move(handler)](const RecordedRequest& request) {
    const std::optional<QString> token = BackendState::bearerToken(request);
    if (!token) return accountError(401, QStringLiteral("err_auth_required"), QStringLiteral("请先登录"));
    const auto owner = tokenOwner_.find(*token);
    User* found = nullptr;
    // Both records must agree: a token that BackendState no longer accepts fails here even if
    // tokenOwner_ still lists it.
    if (owner != tokenOwner_.end() && state_->isAccepted(*token)) {
      for (auto& user : users_) {
        if (user->id == *owner) found = user.get();
      }
    }
    if (found == nullptr) return accountError(401, QStringLiteral("err_invalid_token"), QStringLiteral("登录已失效"));
    return handler(*found, request);
  };
}

// The two pointers are set first because the handlers, issueToken and addDeleteRoute work through
// them. Both objects must stay alive as long as requests are served.
void AccountArea::install(BackendRoutes& routes, BackendState& state) {
  routes_ = &routes;
  state_ = &state;
  const auto post = [&](const char* path, const char* name, Handler handler) {
    routes.add("POST", path, QString::fromLatin1(name), std::move(handler));
  };
  const auto get = [&](const char* path, const char* name, Handler handler) {
    routes.add("GET", path, QString::fromLatin1(name), std::move(handler));
  };
  // The sign-in, registration and reset handlers are not wrapped in authorized, since their
  // callers have no token yet.
  post("/api/auth/login", "login", [this](const RecordedRequest& r) { return login(r); });
  post("/api/auth/register/request-code", "register_code",
       [this](const RecordedRequest& r) { return requestCode(r, true); });
  post("/api/auth/register/verify", "register_verify",
       [this](const RecordedRequest& r) { return verifyRegistration(r); });
  post("/api/auth/password/reset/request-code", "reset_code",
       [this](const RecordedRequest& r) { return requestCode(r, false); });
  post("/api/auth/password/reset/confirm", "reset_confirm",
       [this](const RecordedRequest& r) { return confirmReset(r); });
  get("/api/me", "me", authorized([this](User& u, const RecordedRequest&) { return me(u); }));
  get("/api/billing/membership", "billing_membership",
      authorized([this](User& u, const RecordedRequest&) { return billing(u); }));
  get("/api/membership", "membership", authorized([this](User& u, const RecordedRequest&) { return legacy(u); }));
  get("/api/devices", "devices", authorized([this](User& u, const RecordedRequest&) { return devices(u); }));
  get("/api/account/deletion/status", "deletion_status",
      authorized([this](User& u, const RecordedRequest&) { return deletionStatus(u); }));
  post("/api/account/deletion/request", "deletion_request",
       authorized([this](User& u, const RecordedRequest&) { return requestDeletion(u); }));
  post("/api/account/deletion/confirm", "deletion_confirm",
       authorized([this](User& u, const RecordedRequest& r) { return confirmDeletion(u, r); }));
  get("/api/invite/profile", "invite_profile",
      authorized([this](User& u, const RecordedRequest&) { return inviteProfile(u); }));
  get("/api/invite/rewards", "invite_rewards",
      authorized([this](User& u, const RecordedRequest&) { return inviteRewards(u); }));
  get("/api/invite/children", "invite_children",
      authorized([this](User& u, const RecordedRequest& r) { return inviteChildren(u, r); }));
  get("/api/store/products", "store_products", [this](const RecordedRequest&) { return storeProducts(); });
  // Users added before this call got no delete routes. Without this loop the seeded phone, device
  // 501, could not be unbound.
  for (const auto& user : users_) {
    for (const Device& device : user->devices) addDeleteRoute(device);
  }
}

// An unknown account and a wrong password get the same answer. The disabled state is told only
// after the password matched.
TestResponse AccountArea::login(const RecordedRequest& request) {
  const Json body = bodyOf(request);
  User* found = user(textOf(body, "account"));
  if (found == nullptr || found->password != textOf(body, "password")) {
    return accountError(401, QStringLiteral("err_invalid_credentials"), QStringLiteral("账号或密码不正确"));
  }
  if (found->disabled) return accountError(403, QStringLiteral("err_user_disabled"), QStringLiteral("账户已被禁用"));
  // The device is bound before a token is issued, so a sign-in refused for the device limit leaves
  // no token behind.
  if (!bindDevice(*found, textOf(body, "device_id"), textOf(body, "device_name"), textOf(body, "platform"))) {
    return accountError(403, QStringLiteral("err_device_limit_reached"), QStringLiteral("设备数量已达上限"));
  }
  Json answer = Json::object();
  answer["token"] = utf8(issueToken(*found));
  answer["user"] = Json{{"id", utf8(found->id)}, {"email", utf8(found->email)}};
  return ok(answer);
}

// Serves both kinds of code. A registration for an existing address stops with 409 before the
// cool-down is looked at or started.
TestResponse AccountArea::requestCode(const RecordedRequest& request, bool registration) {
  const Json body = bodyOf(request);
  const QString email = normalizedEmail(textOf(body, "email"));
  if (!email.contains(u'@'))
    return accountError(400, QStringLiteral("err_invalid_email"), QStringLiteral("邮箱格式不正确"));
  if (registration && user(email) != nullptr) {
    return accountError(409, QStringLiteral("err_email_exists"), QStringLiteral("该邮箱已注册"));
  }
  // The prefix gives each kind its own cool-down, so a registration code does not delay a reset
  // code for the same address.
  const QString kind = registration ? QStringLiteral("register:") : QStringLiteral("reset:");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (const auto last = lastCodeAt_.find(kind + email); last != lastCodeAt_.end()) {
    const qint64 waited = last->secsTo(now);
    // If the last code was 20 seconds ago, retry_after is 40 and next_allowed_at is the last time
    // plus 60 seconds. At exactly 60 seconds the request passes.
    if (waited < kCodeCooldownSeconds) {
      return accountError(429, QStringLiteral("err_email_rate_limited"), QStringLiteral("请求过于频繁"),
                          Json{{"retry_after", kCodeCooldownSeconds - waited},
                               {"next_allowed_at", utf8(isoOf(last->addSecs(kCodeCooldownSeconds)))}});
    }
  }
  // Recorded for unknown addresses too. Otherwise a second reset request would get 429 only for
  // real accounts and show which addresses exist.
  lastCodeAt_.insert(kind + email, now);
  // A reset code goes out only to a known address; the answer is the same either way.
  if (registration) {
    // Inserting replaces an earlier code, so only the newest one works.
    registrationCodes_.insert(email, randomDigits(6));
  } else if (user(email) != nullptr) {
    resetCodes_.insert(email, randomDigits(6));
  }
  return ok(Json{{"ok", true}, {"retry_after", kCodeCooldownSeconds}, {"expires_in", 600}});
}

// The code is used up only after all checks have passed, so a client told that its password is too
// short can try again with the same code.
TestResponse AccountArea::verifyRegistration(const RecordedRequest& request) {
  const Json body = bodyOf(request);
  const QString email = normalizedEmail(textOf(body, "email"));
  const auto code = registrationCodes_.find(email);
  if (code == registrationCodes_.end() || *code != textOf(body, "code")) {
    return accountError(400, QStringLiteral("err_invalid_code"), QStringLiteral("验证码不正确"));
  }
  if (user(email) != nullptr)
    return accountError(409, QStringLiteral("err_email_exists"), QStringLiteral("该邮箱已注册"));
  if (textOf(body, "password").size() < 8) {
    return accountError(400, QStringLiteral("err_weak_password"), QStringLiteral("密码至少 8 位"));
  }
  registrationCodes_.erase(code);
  User fresh;
  fresh.email = email;
  fresh.password = textOf(body, "password");
  // Read before addUser advances the counter, so the invite code carries the user's own id: the
  // first registered user after the two seeded ones is 1003 with NEW1003.
  fresh.inviteCode = QStringLiteral("NEW%1").arg(nextUserId_);
  User& created = addUser(std::move(fresh));
  // The result can be ignored: a fresh user has no devices and a limit of 1, so the binding cannot
  // be refused.
  bindDevice(created, textOf(body, "device_id"), textOf(body, "device_name"), textOf(body, "platform"));
  return ok(Json{{"token", utf8(issueToken(created))}, {"user", {{"id", utf8(created.id)}}}});
}

// An unknown address and a wrong code share one answer. The end check must stay before the
// dereference of code. The answer holds no token, so the client has to sign in with the new
// password.
TestResponse AccountArea::confirmReset(const RecordedRequest& request) {
  const Json body = bodyOf(request);
  const QString email = normalizedEmail(textOf(body, "email"));
  const auto code = resetCodes_.find(email);
  User* found = user(email);
  if (found == nullptr || code == resetCodes_.end() || *code != textOf(body, "code")) {
    return accountError(400, QStringLiteral("err_invalid_code"), QStringLiteral("验证码不正确"));
  }
  if (textOf(body, "new_password").size() < 8) {
    return accountError(400, QStringLiteral("err_weak_password"), QStringLiteral("密码至少 8 位"));
  }
  // Erased after the length check, so a rejected password does not cost the user the code.
  resetCodes_.erase(code);
  found->password = textOf(body, "new_password");
  revokeSessions(email);  // a new password ends every session
  return ok(Json{{"ok", true}});
}

// display_name is left out when empty, as it is for users created by registration.
TestResponse AccountArea::me(User& user) const {
  Json object = Json::object();
  object["id"] = utf8(user.id);
  if (!user.displayName.isEmpty()) object["display_name"] = utf8(user.displayName);
  object["email"] = utf8(user.email);
  object["role"] = utf8(user.role);
  object["created_at"] = "2026-01-01T00:00:00Z";
  return ok(Json{{"user", object}});
}

// The 404 switch is tested after authorized has run, so a request without a valid token still gets
// 401. The branch depends on planCode alone; planEndsAt is reported but not compared with the
// current time.
TestResponse AccountArea::billing(User& user) const {
  if (!billingAvailable_) return accountError(404, QStringLiteral("err_not_found"), QStringLiteral("not found"));
  const int active = static_cast<int>(
      std::count_if(user.devices.begin(), user.devices.end(), [](const Device& d) { return !d.revokedAt; }));
  Json body = Json::object();
  if (user.planCode) {
    body["status"] = "active";
    body["plan_code"] = utf8(*user.planCode);
    body["product_id"] = utf8(*user.planCode);
    body["expires_at"] = utf8(isoOf(user.planEndsAt));
    body["can_connect"] = true;
    body["is_vip"] = false;
    body["effective_source"] = "subscription";
  } else {
    body["status"] = "free";
    body["plan_code"] = "velmora_free";
    body["can_connect"] = true;
    body["effective_source"] = "free_tier";
    // Fixed figures: 600 of 3600 seconds used leaves 3000 for the day.
    body["free_entitlement"] = Json{{"signup_bonus_active", false},
                                    {"daily_quota_seconds", 3600},
                                    {"used_seconds", 600},
                                    {"quota_date", "2026-06-26"},
                                    {"timezone", "UTC"}};
  }
  body["device_limit"] = user.deviceLimit;
  body["active_device_count"] = active;
  return ok(body);
}

TestResponse AccountArea::legacy(User& user) const {
  Json body = Json::object();
  if (user.planCode) {
    body["status"] = "active";
    body["plan"] =
        Json{{"code", utf8(*user.planCode)}, {"name", utf8(user.planName)}, {"device_limit", user.deviceLimit}};
    // No start date is stored, so it is derived as 30 days before the end. For Alice that is the
    // moment the area was constructed.
    body["starts_at"] = utf8(isoOf(user.planEndsAt.addDays(-30)));
    body["ends_at"] = utf8(isoOf(user.planEndsAt));
  } else {
    body["status"] = "none";
  }
  body["device_limit"] = user.deviceLimit;
  return ok(body);
}

// Revoked bindings stay in the list with their time in revoked_at; active ones carry null there.
// Clients must use that member to tell them apart.
TestResponse AccountArea::devices(User& user) const {
  Json list = Json::array();
  for (const Device& device : user.devices) {
    Json entry = Json::object();
    entry["id"] = utf8(device.id);
    entry["device_id"] = utf8(device.deviceId);
    if (!device.name.isEmpty()) entry["device_name"] = utf8(device.name);
    entry["platform"] = utf8(device.platform);
    entry["last_seen_at"] = utf8(isoOf(device.lastSeenAt));
    entry["revoked_at"] = device.revokedAt ? Json(utf8(isoOf(*device.revokedAt))) : Json();
    list.push_back(entry);
  }
  return ok(Json{{"devices", list}, {"remaining_unbind_count", user.remainingUnbinds}});
}

// Only the signed-in user's own active bindings are searched, so another user's device id and a
// second delete of the same device both give 404.
TestResponse AccountArea::deleteDevice(User& user, const QString& id) {
  const auto device = std::find_if(user.devices.begin(), user.devices.end(),
                                   [&](const Device& d) { return d.id == id && !d.revokedAt; });
  if (device == user.devices.end()) {
    return accountError(404, QStringLiteral("err_device_not_found"), QStringLiteral("设备不存在"));
  }
  // One unbind a day, three in 30 days.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  std::optional<QDateTime> next;
  // An empty allowance is tested first, since its waiting time replaces the daily one. Otherwise,
  // after an unbind at 10:00, a try at 15:00 is refused with next_allowed_at 10:00 the next day
  // and the allowance unchanged.
  if (user.remainingUnbinds <= 0) {
    next = user.nextUnbindAllowedAt.value_or(now.addDays(30));
  } else if (user.lastUnbindAt && user.lastUnbindAt->secsTo(now) < kUnbindCooldownSeconds) {
    next = user.lastUnbindAt->addSecs(kUnbindCooldownSeconds);
  }
  if (next) {
    return accountError(
        429, QStringLiteral("err_device_unbind_cooldown"), QStringLiteral("解绑过于频繁"),
        Json{{"next_allowed_at", utf8(isoOf(*next))}, {"remaining_unbind_count", user.remainingUnbinds}});
  }
  // The entry is marked, not removed, so devices can still list it while bindDevice and billing
  // stop counting it.
  device->revokedAt = now;
  user.lastUnbindAt = now;
  --user.remainingUnbinds;
  return ok(Json{{"ok", true}, {"remaining_unbind_count", user.remainingUnbinds}});
}

// The manage hint is sent only with an active subscription; without one the member is "none", not
// missing.
TestResponse AccountArea::deletionStatus(User& user) const {
  if (!user.deletion.available) return accountError(404, QStringLiteral("err_not_found"), QStringLiteral("not found"));
  Json methods = Json::array();
  for (const QString& method : user.deletion.confirmationMethods) methods.push_back(utf8(method));
  return ok(Json{{"status", utf8(user.deletionStatus)},
                 {"deletion_available", true},
                 {"confirmation_methods", methods},
                 {"has_active_subscription_hint", user.activeSubscription},
                 {"subscription_manage_url_hint",
                  utf8(user.activeSubscription ? user.deletion.manageHint : QStringLiteral("none"))},
                 {"email_bind_required", user.deletion.emailBindRequired},
                 {"reauth_required", user.deletion.reauthRequired}});
}

// Asking again keeps the status at pending and answers with new dates. The password method listed
// here is the one confirmDeletion accepts.
TestResponse AccountArea::requestDeletion(User& user) {
  user.deletionStatus = QStringLiteral("pending");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  return ok(Json{{"ok", true},
                 {"status", "pending"},
                 {"confirmation_methods", Json::array({"password"})},
                 {"requested_at", utf8(isoOf(now))},
                 {"execute_after", utf8(isoOf(now.addDays(7)))}});
}

// The checks run in order: a pending request, the password, then the acknowledgement if a
// subscription is active. A failed check leaves the status pending, so the client can correct its
// input and try again.
TestResponse AccountArea::confirmDeletion(User& user, const RecordedRequest& request) {
  const Json body = bodyOf(request);
  if (user.deletionStatus != u"pending") {
    return accountError(409, QStringLiteral("err_deletion_not_pending"), QStringLiteral("请先申请注销"));
  }
  if (textOf(body, "confirmation_type") != u"password" || textOf(body, "password") != user.password) {
    return accountError(403, QStringLiteral("err_deletion_confirm_invalid"), QStringLiteral("密码不正确"));
  }
  if (user.activeSubscription && !platform::readFlag(platform::field(body, "ack_subscription_cancel"))) {
    return accountError(409, QStringLiteral("err_subscription_ack_required"), QStringLiteral("请先确认取消订阅"));
  }
  // A copy is needed because user is destroyed by the erase below, while the comparison still
  // reads the address. Sessions must be revoked first: tokensOf finds the tokens through the
  // user's entry in users_. Nothing may touch user after the erase.
  const QString email = user.email;
  revokeSessions(email);
  users_.erase(std::remove_if(users_.begin(), users_.end(), [&](const auto& u) { return u->email == email; }),
               users_.end());
  return ok(Json{{"deleted", true}, {"message", "账户已注销"}});
}

// Points are 10 for each entry in inviteChildren, so Alice's two give 20 and Bob's none give 0.
// points_enabled is sent as the string "1" or "0", not as a boolean.
TestResponse AccountArea::inviteProfile(User& user) const {
  return ok(Json{{"invite_code", utf8(user.inviteCode)},
                 {"invite_link", utf8(QStringLiteral("https://invite.example/") + user.inviteCode)},
                 {"points_enabled", user.pointsEnabled ? "1" : "0"},
                 {"points_balance", 10 * user.inviteChildren.size()},
                 {"points_total_earned", 10 * user.inviteChildren.size()},
                 {"points_total_spent", 0},
                 {"total_invitees", user.inviteChildren.size()},
                 {"pending_review_count", user.pendingReviewCount},
                 {"total_bonus_days_earned", 4},
                 {"reward_rules",
                  {{"register_invitee_days", 1},
                   {"register_inviter_points", 0},
                   {"first_connect_inviter_days", 3},
                   {"first_connect_inviter_points", 10}}}});
}

// Sends the whole list; limit and offset are fixed values in the answer and do not cut it.
TestResponse AccountArea::inviteRewards(User& user) const {
  Json items = Json::array();
  for (const Json& item : user.inviteRewards) items.push_back(item);
  return ok(Json{{"items", items}, {"total", items.size()}, {"limit", 20}, {"offset", 0}});
}

TestResponse AccountArea::inviteChildren(User& user, const RecordedRequest& request) const {
  qsizetype offset = 0;
  qsizetype limit = 20;
  for (const auto& [name, value] : request.queryItems()) {
    // Text that is not a number converts to 0, so a bad offset starts at the beginning and a bad
    // limit becomes 1. A limit of 500 is cut to 100. If a name is repeated, the last value wins.
    if (name == u"offset") offset = std::max<qsizetype>(0, value.toLongLong());
    if (name == u"limit") limit = std::clamp<qsizetype>(value.toLongLong(), 1, 100);
  }
  Json items = Json::array();
  // With 25 invitees, offset 20 and limit 10, indexes 20 to 24 are sent. An offset past the end
  // gives an empty list while total still says 25.
  for (qsizetype i = offset; i < user.inviteChildren.size() && i < offset + limit; ++i) {
    items.push_back(user.inviteChildren[i]);
  }
  return ok(Json{{"items", items}, {"total", user.inviteChildren.size()}, {"limit", limit}, {"offset", offset}});
}

// The list is the same for all callers and needs no token; a list passed to setProducts shows from
// the next request on.
TestResponse AccountArea::storeProducts() const { return ok(Json{{"products", products_}}); }

}  // namespace devstack
