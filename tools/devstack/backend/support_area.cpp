/*
 * Answers support requests from lists held in memory, so a test can change the state between two
 * requests and see it in the next answer. install() must run before requests arrive: it stores the
 * route table and credential state that the handlers use later. Ticket handlers pass through
 * authorized(), and each ticket gets its own pair of routes, added at install or on creation. New
 * tickets, user replies and agent replies all move updatedAt, which orders the ticket list. List
 * answers share one paging step, and the update check compares request headers with the scripted
 * release.
 */
#include "tools/devstack/backend/support_area.h"

#include <QRegularExpression>

#include <algorithm>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/answer_json.h"

namespace devstack {
namespace {

using platform::Json;

// "limit" (1-100, default 20) and "offset" (default 0) of the query.
std::pair<qsizetype, qsizetype> pageOf(const RecordedRequest& request) {
  // Values that do not parse leave the defaults, and the last usable one wins when a name is
  // repeated. Out-of-range numbers are pulled in, not refused: limit=500 gives 100, limit=0 gives
  // 1 and offset=-3 gives 0.
  qsizetype limit = 20;
  qsizetype offset = 0;
  for (const auto& [name, value] : request.queryItems()) {
    const std::optional<qint64> number = platform::parseDecimalInt(value);
    if (!number) continue;
    if (name == u"limit") limit = std::clamp<qint64>(*number, 1, 100);
    if (name == u"offset") offset = std::max<qint64>(*number, 0);
  }
  return {limit, offset};
}

// Cuts one page out of the list and reports the full count beside it. With 45 items, limit 20 and
// offset 40 the loop takes indexes 40 to 44; an offset past the end gives an empty array, with
// "total" still 45.
template <typename T, typename ToJson>
Json pageAnswer(const char* key, const QList<T>& items, const RecordedRequest& request, ToJson toJson) {
  const auto [limit, offset] = pageOf(request);
  Json list = Json::array();
  for (qsizetype i = offset; i < items.size() && i < offset + limit; ++i) list.push_back(toJson(items[i]));
  Json body = Json::object();
  body[key] = std::move(list);
  body["total"] = items.size();
  body["limit"] = limit;
  body["offset"] = offset;
  return body;
}

// The reason a text written by a user is refused, as an error answer; none when it is fine.
std::optional<TestResponse> refusedText(const QString& text) {
  // Both patterns are static, so they are built once and not for each text. The link test runs
  // first, so a text with a link and a tag gets the link error.
  static const QRegularExpression link(QStringLiteral("(https?://|www\\.)"), QRegularExpression::CaseInsensitiveOption);
  // Matches an opening, closing or "<!" tag start, also with spaces inside. "3 < 5" passes because
  // a digit follows the sign.
  static const QRegularExpression markup(QStringLiteral("<\\s*/?\\s*[a-zA-Z!]"));
  if (link.match(text).hasMatch()) {
    return accountError(400, QStringLiteral("err_help_center_url_forbidden"), QStringLiteral("内容不能包含链接"));
  }
  if (markup.match(text).hasMatch()) {
    return accountError(400, QStringLiteral("err_help_center_html_forbidden"), QStringLiteral("内容不能包含HTML"));
  }
  return std::nullopt;
}

// The publish time is the moment of the call, so the built-in announcements date from the
// construction of the area.
Json announcement(int id, const char* title, const char* body, const char* severity, bool pinned) {
  return Json{{"id", id},         {"title", title},
              {"body", body},     {"severity", severity},
              {"pinned", pinned}, {"publish_at", utf8(isoOf(QDateTime::currentDateTimeUtc()))}};
}

}  // namespace

SupportArea::SupportArea() {
  announcements_ = {announcement(1, "服务维护通知", "香港线路将于周六凌晨维护 30 分钟。", "warning", true),
                    announcement(2, "新线路上线", "东京线路已开放给全部会员。", "info", false)};
  const QDateTime now = QDateTime::currentDateTimeUtc();
  Ticket first;
  // Taking the ids from the same counters as later tickets keeps them unique: this ticket is 101
  // with the number "TK000101", and the next one created is 102.
  first.id = nextTicketId_++;
  first.ticketNo = QStringLiteral("TK%1").arg(first.id, 6, 10, QChar(u'0'));
  first.subject = QStringLiteral("连接香港线路失败");
  first.category = QStringLiteral("connect_failed");
  first.status = QStringLiteral("waiting_user");
  first.body = QStringLiteral("点击连接后一直失败。");
  first.context = Json{{"platform", "windows"}, {"last_connect_error", "连接超时"}};
  first.createdAt = now.addDays(-1);
  first.updatedAt = now.addSecs(-3600);
  // A braced list is evaluated left to right, so the user's text gets reply id 9001 and the
  // agent's answer 9002. The times match createdAt and updatedAt of the ticket.
  first.replies = {
      Reply{nextReplyId_++, QStringLiteral("user"), first.body, first.createdAt},
      Reply{nextReplyId_++, QStringLiteral("admin"), QStringLiteral("请换用东京线路再试一次。"), first.updatedAt}};
  tickets_.append(first);
}

// Returns a pointer into tickets_, or null for an unknown id. Do not keep it across a change of
// the list, since appending can move the elements.
SupportArea::Ticket* SupportArea::ticket(qint64 id) {
  for (Ticket& t : tickets_) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Skips the checks that a user's reply goes through: it also works on a closed ticket and takes
// the status as given. An unknown id changes nothing.
void SupportArea::addAgentReply(qint64 ticketId, const QString& body, const std::optional<QString>& status) {
  Ticket* found = ticket(ticketId);
  if (found == nullptr) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  found->replies.append(Reply{nextReplyId_++, QStringLiteral("admin"), body, now});
  if (status) found->status = *status;
  found->updatedAt = now;
}

// Leaves minBuild alone, so a client between the minimum and this build is offered the update
// without being forced.
void SupportArea::scriptNewerVersion(const QString& version, qint64 build) {
  release_.latestVersion = version;
  release_.latestBuild = build;
}

// A time in the future does not expire the build yet; it is only reported as "expires_at".
void SupportArea::scriptExpired(const QDateTime& at) { release_.expiresAt = at; }

// The returned handler owns the wrapped one but holds a plain pointer to this area, which must
// outlive the routes. The token is checked on every request, so a change to the accepted tokens
// takes effect at once.
SupportArea::Handler SupportArea::authorized(Handler handler) const {
  return [this, handler = std::move(handler)](const RecordedRequest& request) {
    const std::optional<QString> token = BackendState::bearerToken(request);
    if (!token) return accountError(401, QStringLiteral("err_auth_required"), QStringLiteral("请先登录"));
    if (!state_->isAccepted(*token)) {
      return accountError(401, QStringLiteral("err_invalid_token"), QStringLiteral("登录已失效"));
    }
    return handler(request);
  };
}

void SupportArea::install(BackendRoutes& routes, BackendState& state) {
  // Set before the loop below, because addTicketRoutes() adds through routes_.
  routes_ = &routes;
  state_ = &state;
  routes.add("GET", "/api/announcements", QString::fromLatin1(kAnnouncements),
             [this](const RecordedRequest& r) { return listAnnouncements(r); });
  routes.add("GET", "/api/support/tickets", QString::fromLatin1(kTickets),
             authorized([this](const RecordedRequest& r) { return listTickets(r); }));
  routes.add("POST", "/api/support/tickets", QString::fromLatin1(kTicketCreate),
             authorized([this](const RecordedRequest& r) { return createTicket(r); }));
  routes.add("GET", "/api/app/update-check", QString::fromLatin1(kUpdateCheck),
             [this](const RecordedRequest& r) { return updateCheck(r); });
  // Covers the tickets present now. One appended through tickets() after this point is listed but
  // gets no detail or reply route.
  for (const Ticket& t : tickets_) addTicketRoutes(t.id);
}

// The handlers capture the id and look the ticket up per request, since a pointer could dangle
// once tickets_ grows. All tickets share the two endpoint names, so a fault set by name is not
// tied to one ticket.
void SupportArea::addTicketRoutes(qint64 id) {
  const QByteArray path = "/api/support/tickets/" + QByteArray::number(id);
  routes_->add("GET", path, QString::fromLatin1(kTicketDetail),
               authorized([this, id](const RecordedRequest&) { return ticketDetail(id); }));
  routes_->add("POST", path + "/replies", QString::fromLatin1(kTicketReply),
               authorized([this, id](const RecordedRequest& r) { return reply(id, r); }));
}

TestResponse SupportArea::listAnnouncements(const RecordedRequest& request) const {
  return ok(pageAnswer("announcements", announcements_, request, [](const Json& item) { return item; }));
}

namespace {

// Used by the list, the creation answer and the detail, so a field added here shows up in all
// three. The ticket's text is left out; the detail carries it as the first reply.
Json summaryJson(const SupportArea::Ticket& t) {
  return Json{{"id", t.id},
              {"ticket_no", utf8(t.ticketNo)},
              {"subject", utf8(t.subject)},
              {"category", utf8(t.category)},
              {"status", utf8(t.status)},
              {"priority", "normal"},
              {"created_at", utf8(isoOf(t.createdAt))},
              {"updated_at", utf8(isoOf(t.updatedAt))}};
}

Json replyJson(const SupportArea::Reply& r) {
  return Json{{"id", r.id},
              {"author_role", utf8(r.authorRole)},
              {"author_id", r.authorRole == u"user" ? Json(1001) : Json(nullptr)},
              {"body", utf8(r.body)},
              {"created_at", utf8(isoOf(r.createdAt))}};
}

}  // namespace

TestResponse SupportArea::listTickets(const RecordedRequest& request) const {
  // Sorts a copy, so the stored order stays that of creation. The stable sort keeps that order for
  // tickets with equal times.
  QList<Ticket> newestFirst = tickets_;
  std::stable_sort(newestFirst.begin(), newestFirst.end(),
                   [](const Ticket& a, const Ticket& b) { return a.updatedAt > b.updatedAt; });
  return ok(pageAnswer("tickets", newestFirst, request, summaryJson));
}

TestResponse SupportArea::createTicket(const RecordedRequest& request) {
  const Json body = bodyOf(request);
  // Stored before any check, so a test can also inspect a body that is refused below.
  lastCreateBody_ = request.json();
  const QString subject = platform::trimWs(textOf(body, "subject"));
  const QString text = platform::trimWs(textOf(body, "body"));
  if (subject.isEmpty() || text.isEmpty()) {
    return accountError(400, QStringLiteral("err_invalid_request"), QStringLiteral("标题和内容不能为空"));
  }
  // The texts are checked before the cool-down, so a refused text neither starts it nor is
  // answered with 429.
  for (const QString& part : {subject, text}) {
    if (std::optional<TestResponse> refused = refusedText(part)) return *refused;
  }
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (lastCreateAt_) {
    // Whole seconds since the last accepted ticket: after 12 the answer says "18", and from 30 on
    // the ticket goes through. A refusal leaves lastCreateAt_ alone, so retrying does not lengthen
    // the wait.
    const qint64 waited = lastCreateAt_->secsTo(now);
    if (waited < kTicketCooldownSeconds) {
      return accountError(429, QStringLiteral("err_support_ticket_rate_limited"),
                          QStringLiteral("提交过于频繁，请稍后再试"),
                          Json{{"retry_after", QString::number(kTicketCooldownSeconds - waited).toStdString()}});
    }
  }
  lastCreateAt_ = now;
  Ticket t;
  t.id = nextTicketId_++;
  t.ticketNo = QStringLiteral("TK%1").arg(t.id, 6, 10, QChar(u'0'));
  t.subject = subject;
  const QString category = textOf(body, "category");
  t.category = category.isEmpty() ? QStringLiteral("other") : category;
  t.body = text;
  // Keys the client left out are stored as null, so the detail of a created ticket has all six.
  for (const char* key : {"app_version", "platform", "device_id", "node_id", "line_id", "last_connect_error"}) {
    t.context[key] = body.contains(key) ? body.at(key) : Json(nullptr);
  }
  t.createdAt = now;
  t.updatedAt = now;
  t.replies.append(Reply{nextReplyId_++, QStringLiteral("user"), text, now});
  tickets_.append(t);
  // Without this the new ticket would be listed but could not be opened or answered.
  addTicketRoutes(t.id);
  return ok(Json{{"ticket", summaryJson(t)}});
}

TestResponse SupportArea::ticketDetail(qint64 id) const {
  const auto found = std::find_if(tickets_.begin(), tickets_.end(), [id](const Ticket& t) { return t.id == id; });
  if (found == tickets_.end())
    return accountError(404, QStringLiteral("err_ticket_not_found"), QStringLiteral("工单不存在"));
  Json ticket = summaryJson(*found);
  // Context keys are laid over the summary, so one with the same name would replace the summary's
  // value.
  for (const auto& [key, value] : found->context.items()) ticket[key] = value;
  // There is no separate closing time: updatedAt stands in for it, so an agent reply after closing
  // moves it.
  ticket["closed_at"] = found->status == u"closed" ? Json(utf8(isoOf(found->updatedAt))) : Json(nullptr);
  Json replies = Json::array();
  for (const Reply& r : found->replies) replies.push_back(replyJson(r));
  return ok(Json{{"ticket", std::move(ticket)}, {"replies", std::move(replies)}});
}

TestResponse SupportArea::reply(qint64 id, const RecordedRequest& request) {
  Ticket* found = ticket(id);
  if (found == nullptr) return accountError(404, QStringLiteral("err_ticket_not_found"), QStringLiteral("工单不存在"));
  // Tested before the text, so a closed ticket gives 409 even for a blank reply.
  if (found->status == u"closed") {
    return accountError(409, QStringLiteral("err_ticket_closed"), QStringLiteral("工单已关闭，无法回复"));
  }
  const QString text = platform::trimWs(textOf(bodyOf(request), "body"));
  if (text.isEmpty())
    return accountError(400, QStringLiteral("err_invalid_request"), QStringLiteral("回复内容不能为空"));
  if (std::optional<TestResponse> refused = refusedText(text)) return *refused;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  found->replies.append(Reply{nextReplyId_++, QStringLiteral("user"), text, now});
  // A user's reply reopens a ticket that was waiting for the user or resolved; other statuses stay
  // as they are.
  if (found->status == u"waiting_user" || found->status == u"resolved") found->status = QStringLiteral("open");
  found->updatedAt = now;
  return ok(Json{{"reply", replyJson(found->replies.last())}});
}

TestResponse SupportArea::updateCheck(const RecordedRequest& request) const {
  // A scripted body goes out with the success answer before any header is read.
  if (updateCheckBody_) return ok(*updateCheckBody_);
  const auto headerText = [&request](const char* name) {
    return QString::fromUtf8(request.header(name).value_or(QByteArray())).trimmed();
  };
  const QString channel = headerText("X-App-Channel");
  const QString version = headerText("X-App-Version");
  const std::optional<qint64> build = platform::parseDecimalInt(headerText("X-App-Build"));
  Json body = Json::object();
  const auto answer = [&](const char* status, const QString& message) {
    body["status"] = status;
    if (!message.isEmpty()) body["message"] = utf8(message);
    body["current_build"] = build ? Json(*build) : Json(nullptr);
    body["current_version"] = utf8(version);
    body["min_build"] = release_.minBuild;
    body["latest_build"] = release_.latestBuild;
    body["latest_version"] = utf8(release_.latestVersion);
    // Compared as a string_view, because == on two char pointers would compare addresses.
    body["force_update"] = std::string_view(status) == "force_update";
    body["expires_at"] = release_.expiresAt ? Json(utf8(isoOf(*release_.expiresAt))) : Json(nullptr);
    body["release_notes"] = utf8(release_.releaseNotes);
    body["update_url"] = utf8(release_.updateUrl);
    return ok(body);
  };
  // The order decides when several cases hold: a build below the minimum gets "force_update" even
  // if it has also expired.
  if (!release_.channels.contains(channel)) return answer("unsupported_channel", {});
  // An unreadable build counts as 0 here but is answered as null. With minBuild 0 it gets
  // "update_available", with minBuild 1 "force_update".
  const qint64 current = build.value_or(0);
  if (current < release_.minBuild) return answer("force_update", {});
  if (release_.expiresAt && *release_.expiresAt <= QDateTime::currentDateTimeUtc()) {
    return answer("expired", QStringLiteral("测试版本已于 %1 过期").arg(isoOf(*release_.expiresAt)));
  }
  if (current < release_.latestBuild) return answer("update_available", {});
  return answer("up_to_date", {});
}

}  // namespace devstack
