/*
 * Serves in-memory areas over a test server and lets tests disturb single endpoints. Each route
 * passes through add, whose wrapper counts the request, takes a scripted fault or runs the
 * handler, and then holds the answer if a gate is queued. Faults, holds and hit counts are keyed
 * by endpoint name, so routes with the same name share them.
 */
#include "tools/devstack/backend/backend_simulator.h"

#include "platform/core/text.h"
#include "tools/devstack/backend/vpn_area.h"

namespace devstack {

void BackendState::acceptToken(const QString& token) { tokens_.insert(platform::trimWs(token)); }

void BackendState::revokeToken(const QString& token) { tokens_.remove(platform::trimWs(token)); }

// An empty set means open access, so after this any non-blank token is accepted.
void BackendState::revokeAllTokens() { tokens_.clear(); }

std::optional<QString> BackendState::bearerToken(const RecordedRequest& request) {
  const std::optional<QByteArray> header = request.header("Authorization");
  if (!header) return std::nullopt;
  const QString value = QString::fromUtf8(*header);
  if (!value.startsWith(QStringLiteral("Bearer "))) return std::nullopt;
  // 7 is the length of "Bearer "; a header with only spaces after it counts as having no token.
  const QString token = platform::trimWs(value.mid(7));
  if (token.isEmpty()) return std::nullopt;
  return token;
}

bool BackendState::isAccepted(const QString& token) const {
  if (platform::isBlank(token)) return false;
  return tokens_.isEmpty() || tokens_.contains(platform::trimWs(token));
}

BackendSimulator::BackendSimulator() : BackendSimulator(Options{}) {}

BackendSimulator::BackendSimulator(Options options, QObject* parent)
    : QObject(parent), server_(std::make_unique<HttpsTestServer>(options.mode, std::move(options.ca))) {
  add("GET", "/health", QString::fromLatin1(kHealth), [](const RecordedRequest&) {
    return TestResponse::json(200, platform::Json{{"status", "ok"}});
  });
  vpn_ = &addArea(std::make_unique<VpnArea>());
}

BackendSimulator::~BackendSimulator() = default;

void BackendSimulator::installArea(std::unique_ptr<BackendArea> area) {
  area->install(*this, state_);
  areas_.push_back(std::move(area));
}

void BackendSimulator::add(const QByteArray& method, const QByteArray& target, const QString& endpoint,
                           Handler handler) {
  server_->route(method, target, [this, endpoint, handler = std::move(handler)](const RecordedRequest& request) {
    ++hits_[endpoint];
    // A fault replaces the handler call, so the handler's side effects do not happen either.
    std::optional<TestResponse> answer = takeFault(endpoint);
    if (!answer) answer = handler(request);
    auto held = holds_.find(endpoint);
    if (held == holds_.end() || held->isEmpty()) return *answer;
    std::shared_ptr<platform::testing::HeldAnswer> gate = held->takeFirst();
    // An answer already set on the gate is kept.
    if (!gate->hasAnswer()) gate->setAnswer(*answer);
    return TestResponse::heldUntilReleased(std::move(gate));
  });
}

std::shared_ptr<platform::testing::HeldAnswer> BackendSimulator::holdNext(const QString& endpoint) {
  auto gate = std::make_shared<platform::testing::HeldAnswer>();
  holds_[endpoint].append(gate);
  return gate;
}

std::optional<TestResponse> BackendSimulator::takeFault(const QString& endpoint) {
  auto it = faults_.find(endpoint);
  if (it == faults_.end() || it->isEmpty()) return std::nullopt;
  Scripted& next = it->first();
  TestResponse response = next.response;
  // With times = 2 the first request leaves 1 and the second reaches 0 and removes the entry. An
  // entry that starts at 0 stays.
  if (next.remaining > 0 && --next.remaining == 0) it->removeFirst();
  return response;
}

void BackendSimulator::failNext(const QString& endpoint, TestResponse response, int times) {
  // A stored 0 would mean "until cleared", so it must not get in here.
  if (times <= 0) return;
  faults_[endpoint].append(Scripted{std::move(response), times});
}

void BackendSimulator::setFault(const QString& endpoint, TestResponse response) {
  // Replaces the whole queue, dropping answers that failNext left there.
  faults_[endpoint] = {Scripted{std::move(response), 0}};
}

void BackendSimulator::clearFaults() { faults_.clear(); }

int BackendSimulator::hits(const QString& endpoint) const { return hits_.value(endpoint); }

}  // namespace devstack
