/*
 * Runs a tunnel probe as a chain of coroutines. probe() keeps a ProbeRun in its own frame, waits
 * the initial delay, starts the stopwatch, runs check() and then the geo lookup. check() stops
 * early when no network is listed; otherwise it starts the DNS and HTTP checks together, turns
 * their outcomes into ProbePolicyFlags and takes the verdict from ProbePolicyRules. HTTP requests
 * go through get(), which reports transport failures as a ProbeHttpResult. The log text grows
 * along the way and is copied into the result, so a line must be appended before the result is
 * built.
 */
#include "services/connectivity_probe_service.h"

#include <QLoggingCategory>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/async/cancel_token.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"
#include "platform/core/text.h"
#include "platform/http/http_client.h"
#include "platform/http/transport_error.h"
#include "services/connectivity_probe_parsing.h"
#include "services/probe_policy_rules.h"

Q_LOGGING_CATEGORY(lcProbe, "brisvale.services.probe", QtWarningMsg)

namespace brisvale {

using platform::nameOf;

namespace {

using Kind = ConnectivityProbeFailureKind;
using std::chrono::milliseconds;

const QString kUnexpectedMessage = QStringLiteral("VPN 隧道已启动，但网络暂不可用。");
const QString kNoNetworkMessage = QStringLiteral("本机当前没有可用网络，请先检查 Wi‑Fi 或移动网络。");

// Redirects count as success: 302 passes, 404 does not. An absent status, which is how get()
// reports an error, gives false.
bool isOkStatus(const std::optional<int>& status) { return status && *status >= 200 && *status <= 399; }

// Uses the monotonic clock, so a change of the system time during a probe cannot distort a
// latency.
int elapsedMs(platform::Scheduler& scheduler, std::chrono::steady_clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<milliseconds>(scheduler.monotonicNow() - since).count());
}

QString line(const QString& text) { return text + u'\n'; }

// The detail leaves dnsCheck() as a complete log line with its newline, ready to be joined to the
// request lines.
struct DnsOutcome {
  QString detail;
  std::optional<int> latencyMs;
  bool ok = false;
};

}  // namespace

// The state of one probe: its settings, stopwatch and log text. Lives in the frame of probe().
class ProbeRun final {
 public:
  // The purpose fixes both target and request limit for the whole run. With the default timings,
  // outbound gets the international target and 5000 ms; other purposes, testing included, get the
  // domestic target and 4000 ms.
  ProbeRun(ConnectivityProbeService& service, NodeInfo node, RoutePurpose purpose)
      : service_(service),
        node_(std::move(node)),
        purpose_(purpose),
        target_(purpose == RoutePurpose::outbound ? ConnectivityProbeTarget::international
                                                  : ConnectivityProbeTarget::domestic),
        timeout_(purpose == RoutePurpose::outbound ? service.timings_.outboundRequestTimeout
                                                   : service.timings_.requestTimeout) {}

  milliseconds initialDelay() const {
    return purpose_ == RoutePurpose::outbound ? service_.timings_.outboundInitialDelay : service_.timings_.initialDelay;
  }

  // Called after the initial delay, so that wait is not part of displayLatencyMs. The monotonic
  // time serves the stopwatch and the other clock the checkedAt value; results built before this
  // call would carry the initial value.
  void start() {
    started_ = service_.scheduler_.monotonicNow();
    checkedAt_ = service_.scheduler_.now();
  }

  // Steps 3 to 6: connectivity, DNS and the request set, the verdict.
  QCoro::Task<ConnectivityProbeResult> check() {
    // A failed listing does not end the probe. It is logged and the checks go on, since they show
    // by themselves whether the network works.
    const platform::Attempt<QStringList> listed = co_await platform::attempt(service_.connectivity_.connectionKinds());
    if (listed.value) {
      const QStringList& kinds = *listed.value;
      log_ += line(QStringLiteral("connectivity=[") + kinds.join(QStringLiteral(", ")) + u']');
      // An empty list counts as no network, just like one holding nothing but "none". A list of
      // "none" and "wifi" goes on to the checks.
      const bool anyNetwork = std::any_of(kinds.begin(), kinds.end(), [](const QString& k) { return k != u"none"; });
      if (!anyNetwork) co_return noNetworkResult();
    } else {
      platform::handleError(listed.error, [&](const std::exception& error) {
        log_ += line(QStringLiteral("connectivity err: ") + QString::fromUtf8(error.what()));
      });
    }
    if (target_ == ConnectivityProbeTarget::international) co_return co_await checkInternational();
    co_return co_await checkDomestic();
  }

  // Turns an exception out of check() into a normal result. Lines logged before the throw are
  // kept, with the error as the last one, so the detail shows how far the probe came.
  ConnectivityProbeResult unexpectedResult(const QString& error) {
    // C++ has no stack trace of the error to add here.
    log_ += line(QStringLiteral("probe unexpected err: ") + error);
    ConnectivityProbeResult result = baseResult();
    result.ok = false;
    result.failureKind = Kind::unknown;
    result.detail = log_;
    result.diagnostics = breakdown();
    result.diagnostics.endpoint = node_.endpointHost();
    result.diagnostics.port = node_.endpointPort();
    result.diagnostics.failureKind = Kind::unknown;
    result.diagnostics.userMessage = kUnexpectedMessage;
    return result;
  }

  // Step 8: the geo lookup where it applies, then the stopwatch.
  QCoro::Task<void> finalizeWithGeo(ConnectivityProbeResult& result) {
    // An absent purpose also leads to the lookup. Results from baseResult() alone have neither
    // purpose nor exit address set here, so lookupExitGeo() marks them failed without sending a
    // request.
    const bool lookUp = !result.routePurpose || *result.routePurpose == RoutePurpose::outbound ||
                        *result.routePurpose == RoutePurpose::testing;
    if (lookUp) {
      const ProbeGeo geo = co_await lookupExitGeo(result.exitIp);
      result.exitCountry = geo.country;
      result.exitRegion = geo.region;
      result.exitCity = geo.city;
      result.exitAsn = geo.asn;
      result.exitIsp = geo.isp;
      result.geoSource = geo.source;
      result.geoLookupFailed = geo.failed;
    }
    // Taken last, so the figure spans the checks and any geo lookup, not just the fastest or
    // slowest request.
    result.displayLatencyMs = elapsedMs(service_.scheduler_, started_);
  }

  const QString& log() const { return log_; }

 private:
  QCoro::Task<DnsOutcome> dnsCheck() {
    const QString host = service_.endpoints_.resolvedDnsHost();
    const auto started = service_.scheduler_.monotonicNow();
    const milliseconds limit = service_.timings_.dnsTimeout;
    platform::CancelSource cancel;
    // The lambda cancels through its own copy of the source, so copies must share one state for
    // the lookup's token to see it. The handle stays in this frame while the lookup is awaited.
    const platform::TimerHandle timer = service_.scheduler_.singleShot(limit, [cancel]() mutable { cancel.cancel(); });
    DnsOutcome outcome;
    const platform::Attempt<QList<QHostAddress>> addresses =
        co_await platform::attempt(service_.resolver_.lookup(host, cancel.token()));
    std::exception_ptr failure = addresses.error;
    // A lookup that succeeds with no addresses is made a failure, so ok means at least one address
    // was found.
    if (addresses.value && addresses.value->isEmpty()) {
      failure = std::make_exception_ptr(
          HostLookupError(HostLookupError::Kind::other, QStringLiteral("no address for %1").arg(host)));
    }
    if (!failure) {
      outcome.ok = true;
    } else {
      platform::handleError(
          failure,
          [&](const platform::Cancelled&) {
            outcome.detail = QStringLiteral("dns timeout: no answer within %1 ms").arg(limit.count());
          },
          [&](const HostLookupError& error) {
            const bool socket = error.kind() == HostLookupError::Kind::socket;
            outcome.detail = (socket ? QStringLiteral("dns socket: ") : QStringLiteral("dns err: ")) + error.message();
          },
          [&](const std::exception& error) {
            outcome.detail = QStringLiteral("dns err: ") + QString::fromUtf8(error.what());
          });
    }

    // Measured on failure too; a timed-out lookup reports about the DNS limit.
    outcome.latencyMs = elapsedMs(service_.scheduler_, started);
    if (outcome.ok) {
      outcome.detail = QStringLiteral("dns lookup %1 ok latency_ms=%2").arg(host).arg(*outcome.latencyMs);
    }
    outcome.detail = line(outcome.detail);
    co_return outcome;
  }

  // Without reading the body, get() applies neither the size cap nor the UTF-8 check, so a large
  // or binary page cannot fail a status check.
  QCoro::Task<ProbeHttpResult> getStatus(QString url, QString label) {
    return service_.get(std::move(url), std::move(label), false, timeout_);
  }

  QCoro::Task<ProbeHttpResult> getText(QString url, QString label) {
    return service_.get(std::move(url), std::move(label), true, timeout_);
  }

  QString ipEchoUrl() const { return service_.endpoints_.ipEchoUrl + QStringLiteral("/ip"); }

  QCoro::Task<ConnectivityProbeResult> checkInternational() {
    const auto& endpoints = service_.endpoints_;
    // QCoro tasks start at once: the three run concurrently, and are awaited in log order.
    auto dnsTask = dnsCheck();
    auto backendTask = getStatus(endpoints.healthUrl, QStringLiteral("backend"));
    auto echoTask = getText(ipEchoUrl(), endpoints.ipEchoLabel);
    const DnsOutcome dns = co_await dnsTask;
    const ProbeHttpResult backend = co_await backendTask;
    const ProbeHttpResult echo = co_await echoTask;
    log_ += dns.detail + backend.line + echo.line;

    const std::optional<QString> exitIp = cleanExitIp(echo.body);
    std::optional<int> externalStatus = echo.statusCode;
    std::optional<ProbeHttpResult> check204;
    // The second check runs after the first set has finished and just when the echo gave no good
    // status. It can therefore add a full request deadline, 15000 ms with the default outbound
    // limit of 5000 ms.
    if (!isOkStatus(echo.statusCode)) {
      check204 = co_await getStatus(endpoints.http204Url, endpoints.http204Label);
      log_ += check204->line;
      externalStatus = check204->statusCode;
    }

    ProbePolicyFlags flags;
    flags.backendOk = isOkStatus(backend.statusCode);
    flags.backendTimedOut = backend.failureKind == Kind::timeout;
    // Both parts are needed. An echo answer of 503 whose body holds an address, followed by a 204,
    // gives true. An echo that timed out has no body, so even a 204 leaves this false.
    flags.exitOk = isOkStatus(externalStatus) && exitIp.has_value();
    flags.exitTimedOut = echo.failureKind == Kind::timeout;
    // A timed-out echo has no status, so the 204 check has been made whenever exitTimedOut is
    // true. If that check answers, this is false although the other two timed out. DNS has no part
    // in it.
    flags.allTimedOut =
        flags.backendTimedOut && flags.exitTimedOut && (!check204 || check204->failureKind == Kind::timeout);
    flags.dnsOk = dns.ok;
    // The log must be complete by now, because setResult() copies it into the diagnostics and the
    // detail.
    ConnectivityProbeResult result = setResult(flags, dns, backend, nullptr, echo, exitIp);
    result.externalStatus = externalStatus;
    co_return result;
  }

  // The same pattern as checkInternational(), with the website as a fourth parallel check and no
  // 204 fallback.
  QCoro::Task<ConnectivityProbeResult> checkDomestic() {
    const auto& endpoints = service_.endpoints_;
    auto dnsTask = dnsCheck();
    auto backendTask = getStatus(endpoints.healthUrl, QStringLiteral("backend"));
    auto siteTask = getStatus(endpoints.domesticSiteUrl, QStringLiteral("domestic"));
    auto echoTask = getText(ipEchoUrl(), endpoints.ipEchoLabel);
    const DnsOutcome dns = co_await dnsTask;
    const ProbeHttpResult backend = co_await backendTask;
    const ProbeHttpResult site = co_await siteTask;
    const ProbeHttpResult echo = co_await echoTask;
    log_ += dns.detail + backend.line + site.line + echo.line;

    const std::optional<QString> exitIp = cleanExitIp(echo.body);
    ProbePolicyFlags flags;
    flags.backendOk = isOkStatus(backend.statusCode);
    flags.backendTimedOut = backend.failureKind == Kind::timeout;
    flags.domesticOk = isOkStatus(site.statusCode);
    flags.domesticTimedOut = site.failureKind == Kind::timeout;
    // Here the echo's own status must be good, as no second check can stand in for it.
    flags.exitOk = isOkStatus(echo.statusCode) && exitIp.has_value();
    flags.exitTimedOut = echo.failureKind == Kind::timeout;
    flags.allTimedOut = flags.backendTimedOut && flags.domesticTimedOut && flags.exitTimedOut;
    flags.dnsOk = dns.ok;
    ConnectivityProbeResult result = setResult(flags, dns, backend, &site, echo, exitIp);
    result.externalStatus = echo.statusCode;
    co_return result;
  }

  // Asks the services one after the other and stops at the first answer with a place to show. An
  // answer without city, region and country is dropped whole, including its network data, so
  // fields of two services are not mixed.
  QCoro::Task<ProbeGeo> lookupExitGeo(std::optional<QString> exitIp) {
    if (!exitIp || platform::isBlank(*exitIp)) co_return ProbeGeo::failure();
    // Only an address literal goes into the geo URLs.
    const std::optional<QString> segment = exitAddressPathSegment(*exitIp);
    if (!segment) co_return ProbeGeo::failure();
    const auto& endpoints = service_.endpoints_;
    // The second service is reached when this request fails, its body is no JSON object, or it
    // names no place.
    if (auto answer = co_await getGeoJson(endpoints.resolvedFirstGeoUrl() + QStringLiteral("/geoip/") + *segment)) {
      ProbeGeo geo = parseFirstGeo(*answer, endpoints.firstGeoSource);
      if (geo.hasDisplay()) co_return geo;
    }
    if (auto answer = co_await getGeoJson(endpoints.secondGeoUrl + u'/' + *segment)) {
      ProbeGeo geo = parseSecondGeo(*answer, endpoints.secondGeoSource);
      if (!geo.failed && geo.hasDisplay()) co_return geo;
    }
    co_return ProbeGeo::failure();
  }

  // Reduces every failure to an empty optional. The request's log line is dropped, so geo requests
  // leave no trace in the result's detail.
  QCoro::Task<std::optional<platform::Json>> getGeoJson(QString url) {
    const ProbeHttpResult answer =
        co_await service_.get(std::move(url), QStringLiteral("geo"), true, service_.timings_.geoTimeout);
    if (!isOkStatus(answer.statusCode) || !answer.body) co_return std::nullopt;
    auto json = platform::tryParseJson(platform::toUtf8(*answer.body));
    if (!json || !json->is_object()) co_return std::nullopt;
    co_return json;
  }

  ConnectivityProbeResult baseResult() const {
    ConnectivityProbeResult result;
    result.nodeId = node_.id;
    result.target = target_;
    result.checkedAt = checkedAt_;
    return result;
  }

  // The breakdown's common fields; the checks fill in the rest.
  ConnectivityProbeDiagnostics breakdown() const {
    ConnectivityProbeDiagnostics diagnostics;
    diagnostics.nodeId = node_.id;
    diagnostics.targetType = nameOf(target_);
    diagnostics.failureStage = QStringLiteral("probe");
    // A snapshot of the log at this moment; lines appended later do not reach it.
    diagnostics.rawDetails = log_;
    return diagnostics;
  }

  // The verdict and breakdown of a request set; `site` only for the domestic set.
  ConnectivityProbeResult setResult(const ProbePolicyFlags& flags, const DnsOutcome& dns,
                                    const ProbeHttpResult& backend, const ProbeHttpResult* site,
                                    const ProbeHttpResult& echo, const std::optional<QString>& exitIp) {
    ConnectivityProbeDiagnostics diagnostics = breakdown();
    diagnostics.endpoint = node_.endpointHost();
    diagnostics.port = node_.endpointPort();
    diagnostics.backendApiOk = flags.backendOk;
    diagnostics.backendApiLatencyMs = backend.latencyMs;
    // For the international set the website fields are left untouched, which keeps "not checked"
    // apart from "checked and failed".
    if (site) {
      diagnostics.domesticSiteOk = flags.domesticOk;
      diagnostics.domesticSiteLatencyMs = site->latencyMs;
    }
    diagnostics.exitIpOk = flags.exitOk;
    diagnostics.exitIp = exitIp;
    diagnostics.exitIpLatencyMs = echo.latencyMs;
    diagnostics.dnsOk = dns.ok;
    diagnostics.dnsLatencyMs = dns.latencyMs;
    // The rules see just the flags and the purpose, so whatever should influence the verdict has
    // to be put into the flags first.
    ConnectivityProbeResult result = verdictResult(ProbePolicyRules::evaluate(flags, purpose_), std::move(diagnostics));
    result.exitIp = exitIp;
    result.backendStatus = backend.statusCode;
    if (site) result.domesticStatus = site->statusCode;
    return result;
  }

  ConnectivityProbeResult verdictResult(const ProbePolicyVerdict& verdict, ConnectivityProbeDiagnostics diagnostics) {
    diagnostics.failureKind = verdict.kind;
    diagnostics.userMessage = verdict.userMessage;
    diagnostics.rawDetails = log_;
    ConnectivityProbeResult result = baseResult();
    result.ok = verdict.ok;
    result.failureKind = verdict.kind;
    // The breakdown line goes into the detail alone, not into log_, so rawDetails does not contain
    // it. It has to be built before the diagnostics are moved away below.
    result.detail = log_ + QStringLiteral("probe_breakdown=") + diagnostics.probeBreakdownLine() + u'\n';
    result.diagnostics = std::move(diagnostics);
    result.routePurpose = purpose_;
    // Stands for purposes without a geo lookup; finalizeWithGeo() overwrites it for the others.
    result.geoLookupFailed = false;
    return result;
  }

  // Built before any DNS or HTTP check has started, so the diagnostics hold just the common
  // fields, the kind and the message.
  ConnectivityProbeResult noNetworkResult() const {
    ConnectivityProbeResult result = baseResult();
    result.ok = false;
    result.failureKind = Kind::noNetwork;
    result.detail = log_;
    result.diagnostics = breakdown();
    result.diagnostics.failureKind = Kind::noNetwork;
    result.diagnostics.userMessage = kNoNetworkMessage;
    return result;
  }

  // A reference, so the service has to outlive every probe still running on it.
  ConnectivityProbeService& service_;
  const NodeInfo node_;
  const RoutePurpose purpose_;
  const ConnectivityProbeTarget target_;
  const milliseconds timeout_;
  std::chrono::steady_clock::time_point started_{};
  platform::UtcTime checkedAt_{};
  QString log_;
};

ConnectivityProbeService::ConnectivityProbeService(ConnectivityProbeEndpoints endpoints,
                                                   ConnectivityProbeTimings timings, HostResolver& resolver,
                                                   ConnectivitySource& connectivity, platform::Scheduler& scheduler,
                                                   std::optional<QSslConfiguration> tls)
    : endpoints_(std::move(endpoints)),
      timings_(timings),
      resolver_(resolver),
      connectivity_(connectivity),
      scheduler_(scheduler),
      tls_(std::move(tls)) {}

namespace {

const ConnectivityProbeService::ScopedProcessProbeSetup* activeProbeSetup = nullptr;  // GUI thread

}  // namespace

// Remembers the setup it replaces, so setups can nest. They must be destroyed in reverse order,
// since each destructor puts its own predecessor back.
ConnectivityProbeService::ScopedProcessProbeSetup::ScopedProcessProbeSetup(ConnectivityProbeEndpoints endpoints,
                                                                           ConnectivityProbeTimings timings)
    : endpoints_(std::move(endpoints)), timings_(timings), previous_(std::exchange(activeProbeSetup, this)) {}

ConnectivityProbeService::ScopedProcessProbeSetup::~ScopedProcessProbeSetup() { activeProbeSetup = previous_; }

ConnectivityProbeService& ConnectivityProbeService::instance() {
  // The setup is looked at once, on the first call; a setup made later changes nothing. Endpoints
  // and timings are passed by value, so the service does not depend on the setup staying alive.
  static ConnectivityProbeService service(
      activeProbeSetup != nullptr ? activeProbeSetup->endpoints() : ConnectivityProbeEndpoints::fromBuildSettings(),
      activeProbeSetup != nullptr ? activeProbeSetup->timings() : ConnectivityProbeTimings{});
  return service;
}

// Defined here so that the header gets by with a forward declaration of Scheduler.
platform::Scheduler& ConnectivityProbeService::defaultScheduler() { return platform::Scheduler::instance(); }

QCoro::Task<ConnectivityProbeResult> ConnectivityProbeService::probe(NodeInfo node, RoutePurpose purpose,
                                                                     QString sessionId) {
  // Lives in this coroutine's frame. The tasks of check() and finalizeWithGeo() point back to it
  // and are awaited before the frame ends.
  ProbeRun run(*this, std::move(node), purpose);
  qCDebug(lcProbe) << "probe begin" << sessionId << nameOf(purpose);
  co_await scheduler_.delay(run.initialDelay());
  run.start();
  // Catches what check() throws, so that a result exists on both paths.
  platform::Attempt<ConnectivityProbeResult> checked = co_await platform::attempt(run.check());
  ConnectivityProbeResult result;
  if (checked.value) {
    result = std::move(*checked.value);
  } else {
    const QString unexpected = platform::handleError(
        checked.error, [](const std::exception& error) { return QString::fromUtf8(error.what()); },
        [] { return QStringLiteral("unknown error"); });
    result = run.unexpectedResult(unexpected);
  }
  // Runs for failed and unexpected results as well, because it also sets displayLatencyMs.
  co_await run.finalizeWithGeo(result);
  qCDebug(lcProbe) << "probe done" << sessionId << result.summary();
  co_return result;
}

// Sends one request and folds every outcome into a ProbeHttpResult. Any HTTP answer, a 500
// included, gives a status and Kind::none, and the caller judges the status. Transport failures,
// oversized bodies and invalid UTF-8 give a kind and no status.
QCoro::Task<ProbeHttpResult> ConnectivityProbeService::get(QString url, QString label, bool readBody,
                                                           milliseconds timeout) {
  const auto started = scheduler_.monotonicNow();
  platform::HttpClientOptions options;
  options.baseUrl = url;
  options.timeouts = {timeout, timeout, timeout};
  options.tls = tls_;
  auto client = std::make_unique<platform::HttpClient>(std::move(options));
  // The client's limits restart whenever data moves; this bounds the whole request (opening,
  // head and body) and closes the client when it runs out.
  bool deadlineHit = false;
  // Three times the limit: 5000 ms per stage gives 15000 ms for the whole request. The callback
  // refers to locals of this frame, so the handle is declared after them and is destroyed before
  // them.
  const platform::TimerHandle deadline = scheduler_.singleShot(timeout * 3, [&client, &deadlineHit] {
    deadlineHit = true;
    client.reset();
  });

  ProbeHttpResult result;
  std::optional<platform::HttpResponse> response;
  std::optional<platform::TransportError> failure;
  QString otherError;
  platform::HttpRequest request;                       // GET of the URL itself
  if (readBody) request.maxBodyBytes = kMaxBodyBytes;  // refused before it is all read
  // If the deadline closes the client during this wait, the send ends with an error, and
  // deadlineHit tells it from other failures.
  platform::Attempt<platform::HttpResponse> sent = co_await platform::attempt(client->send(std::move(request)));
  response = std::move(sent.value);
  if (sent.error) {
    platform::handleError(
        sent.error, [&](const platform::TransportError& error) { failure = error; },
        [&](const std::exception& error) { otherError = QString::fromUtf8(error.what()); });
  }

  client.reset();  // closed forcibly after every request
  // Taken before the outcome is sorted, so each return below carries a latency.
  result.latencyMs = elapsedMs(scheduler_, started);

  // Clears status and body because a body problem is found after the status was stored. A 200 with
  // an oversized body must not look like success. latencyMs is kept.
  const auto fail = [&](Kind kind, const QString& form, const QString& text) {
    result.statusCode.reset();
    result.body.reset();
    result.failureKind = kind;
    result.line = line(label + form + text);
  };
  const QString tooLargeText = QStringLiteral("answer larger than %1 bytes").arg(kMaxBodyBytes);
  std::optional<QByteArray> bytes;
  // The order matters. An error that carries a status is an HTTP answer and must be recognised
  // before the transport failures, or a 404 would be logged as a broken connection.
  if (response) {
    result.statusCode = response->status;
    bytes = std::move(response->body);
  } else if (failure && failure->statusCode()) {
    // Any answer counts, whatever its status.
    result.statusCode = failure->statusCode();
    bytes = failure->rawBody();
  } else if (failure && failure->kind() == platform::TransportErrorKind::bodyTooLarge) {
    fail(Kind::unknown, QStringLiteral(" err: "), tooLargeText);
    co_return result;
  } else if (failure) {
    const auto [kind, form] = probeFailureOf(*failure, deadlineHit);
    fail(kind, form,
         deadlineHit ? QStringLiteral("no complete answer within %1 ms").arg((timeout * 3).count())
                     : failure->message());
    co_return result;
  } else {
    fail(Kind::unknown, QStringLiteral(" err: "), otherError);
    co_return result;
  }
  if (readBody) {
    // Repeats the cap on the bytes in hand, which also covers the body of an error answer. Exactly
    // 65536 bytes pass, 65537 fail.
    if (bytes->size() > kMaxBodyBytes) {
      fail(Kind::unknown, QStringLiteral(" err: "), tooLargeText);
      co_return result;
    }
    result.body = decodeStrictUtf8(*bytes);
    if (!result.body) {
      fail(Kind::unknown, QStringLiteral(" err: "), QStringLiteral("answer is not valid UTF-8"));
      co_return result;
    }
  }
  result.failureKind = Kind::none;
  // The status is set on both paths that get here. A typical line is "backend status=200
  // latency_ms=35".
  result.line =
      line(QStringLiteral("%1 status=%2 latency_ms=%3").arg(label).arg(*result.statusCode).arg(result.latencyMs));
  co_return result;
}

}  // namespace brisvale
