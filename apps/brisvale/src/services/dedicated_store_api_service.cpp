/*
 * Implements the store client and the order body it submits. Each operation sends an authorized
 * request through the shared sender, waits for a JSON object and hands it to a static parser. What
 * differs between the lists and a new order is the fallback text, which is carried by a set of
 * sender rules: the constructor installs the rules for loading, and createIntentOrder passes its
 * own for its single call. Transport failures of both kinds go through toException.
 */
#include "services/dedicated_store_api_service.h"

#include <utility>

#include "models/dedicated_store_parser.h"
#include "platform/core/text.h"
#include "services/membership_api_service.h"

namespace brisvale {

using platform::HttpRequest;
using platform::Json;

namespace {

// These two are bound by reference as template arguments below, so they must stay named objects
// with static storage; a literal or a local could not take their place.
const QString kLoadFailed = QStringLiteral("加载独享节点数据失败");
const QString kCreateFailed = QStringLiteral("提交开通意向失败");

MembershipApiException notSignedIn() { return MembershipApiException(QStringLiteral("未登录")); }

// The rules of one kind of operation, by its fallback text.
template <const QString& fallback>
backend_request::Sender<MembershipApiException>::Rules rulesFalling() {
  // Since the fallback is a template parameter, the lambdas need no captures and hold nothing that
  // could go out of scope once this function returns.
  return {
      .mapFailure =
          [](const platform::TransportError& failure) {
            return DedicatedStoreApiService::toException(failure, fallback);
          },
      .missingCredential = &notSignedIn,
      // An answer that is no object is handled like a failed request.
      .notAnObject =
          [](const platform::HttpResponse& response) {
            return MembershipApiException(fallback, std::nullopt, response.status);
          },
  };
}

}  // namespace

// The with-methods change a copy and leave the receiver as it was, so the result has to be used;
// calling one as a bare statement has no effect.
DedicatedIntentOrder DedicatedIntentOrder::withNote(QString note) const {
  DedicatedIntentOrder copy = *this;
  copy.note_ = std::move(note);
  return copy;
}

DedicatedIntentOrder DedicatedIntentOrder::withTeamName(QString teamName) const {
  DedicatedIntentOrder copy = *this;
  copy.teamName_ = std::move(teamName);
  return copy;
}

DedicatedIntentOrder DedicatedIntentOrder::withTeamId(qint64 teamId) const {
  DedicatedIntentOrder copy = *this;
  copy.teamId_ = teamId;
  return copy;
}

Json DedicatedIntentOrder::toJson() const {
  Json body = Json::object();
  body["product_code"] = platform::toUtf8(productCode_);
  body["idempotency_key"] = platform::toUtf8(idempotencyKey_);
  // Trimming happens here and not in the setter: a note of " hi " is sent as "hi", and one of
  // spaces is omitted just like a note never set.
  if (note_) {
    if (const QString note = platform::trimWs(*note_); !note.isEmpty()) body["note"] = platform::toUtf8(note);
  }
  if (teamName_) {
    if (const QString name = platform::trimWs(*teamName_); !name.isEmpty()) {
      body["team_name"] = platform::toUtf8(name);
    }
  }
  // An id of 0 or below is dropped silently, so withTeamId(0) produces the same body as no team
  // id.
  if (teamId_ && *teamId_ > 0) body["team_id"] = *teamId_;
  return body;
}

DedicatedStoreApiService::DedicatedStoreApiService(AuthTokenStore& tokens, platform::HttpClientOptions options)
    : sender_(tokens, std::move(options), rulesFalling<kLoadFailed>()) {}

DedicatedStoreApiService::~DedicatedStoreApiService() = default;

// Passes on the sender's own task without awaiting it, so failures surface in the list method that
// awaits the result.
QCoro::Task<Json> DedicatedStoreApiService::authorizedGet(QString path) {
  return sender_.sendAuthorized(HttpRequest::get(path));
}

QCoro::Task<QList<DedicatedProduct>> DedicatedStoreApiService::listProducts() {
  const Json body = co_await authorizedGet(QStringLiteral("/api/store/dedicated/products"));
  co_return DedicatedStoreParser::parseProducts(body);
}

QCoro::Task<QList<DedicatedOrder>> DedicatedStoreApiService::listOrders() {
  const Json body = co_await authorizedGet(QStringLiteral("/api/store/dedicated/orders"));
  co_return DedicatedStoreParser::parseOrders(body);
}

QCoro::Task<QList<DedicatedInstance>> DedicatedStoreApiService::listInstances() {
  const Json body = co_await authorizedGet(QStringLiteral("/api/store/dedicated/instances"));
  co_return DedicatedInstancesParser::parseList(body);
}

QCoro::Task<QList<DedicatedTeam>> DedicatedStoreApiService::listTeams() {
  const Json body = co_await authorizedGet(QStringLiteral("/api/store/dedicated/teams"));
  co_return DedicatedStoreParser::parseTeams(body);
}

QCoro::Task<DedicatedOrderCreateResult> DedicatedStoreApiService::createIntentOrder(DedicatedIntentOrder order) {
  HttpRequest request = HttpRequest::post(QStringLiteral("/api/store/dedicated/orders")).withJson(order.toJson());
  // The rules given here replace the constructor's for this call, so a failure falls back to the
  // submission text and not the loading one.
  const Json answer = co_await sender_.sendAuthorized(std::move(request), rulesFalling<kCreateFailed>());
  // No body reads as an empty object here, so an empty answer gives order id 0 and no status.
  co_return DedicatedStoreParser::parseCreateOrderResult(answer);
}

// Each source is used only when the one before it is empty, and emptiness is tested without
// trimming, so a message of one space is kept. A 409 whose body says "sold out" gives that text
// with status 409; with an empty message the transport's text is taken instead.
MembershipApiException DedicatedStoreApiService::toException(const platform::TransportError& failure,
                                                             const QString& fallback) {
  QString message;
  if (const std::optional<backend_request::ErrorBody> body = backend_request::ErrorBody::of(failure)) {
    message = body->message.value_or(QString());
  }
  if (message.isEmpty()) message = failure.message();
  if (message.isEmpty()) message = fallback;
  return MembershipApiException(message, std::nullopt, failure.statusCode());
}

}  // namespace brisvale
