#pragma once

#include <qcoro/qcorotask.h>

#include <QSslConfiguration>
#include <QString>
#include <chrono>
#include <optional>

#include "models/connectivity_probe_failure_kind.h"
#include "models/connectivity_probe_result.h"
#include "models/node_info.h"
#include "models/route_purpose.h"
#include "services/connectivity_source.h"
#include "services/host_resolver.h"

namespace platform {
class Scheduler;
}

namespace brisvale {

// The outside addresses the probe asks. Each is a full URL (scheme, host, optional port and base
// path), so tests and the dev build point them at stand-ins on this machine.
struct ConnectivityProbeEndpoints {
  QString healthUrl;        // backend health: the API base URL and "/health"
  QString domesticSiteUrl;  // home page of a mainland-China website
  QString dnsHost;          // name the DNS check looks up; empty: the website's host
  QString ipEchoUrl;        // IP-echo service: "/ip" answers the exit address
  QString ipEchoLabel;      // its label in the log text
  QString http204Url;       // connectivity check answering 204
  QString http204Label;
  QString firstGeoUrl;     // "/geoip/<address>"; empty: the IP-echo service
  QString firstGeoSource;  // geoSource of its answers
  QString secondGeoUrl;    // "/<address>"
  QString secondGeoSource;

  // The addresses of this build (its probe settings; public services in a release build).
  static ConnectivityProbeEndpoints fromBuildSettings();
  // The host the DNS check looks up.
  QString resolvedDnsHost() const;
  QString resolvedFirstGeoUrl() const;
};

// Every fixed wait of the probe.
struct ConnectivityProbeTimings {
  std::chrono::milliseconds outboundInitialDelay{1200};
  std::chrono::milliseconds initialDelay{1000};  // China purposes and test lines
  std::chrono::milliseconds outboundRequestTimeout{5000};
  std::chrono::milliseconds requestTimeout{4000};
  std::chrono::milliseconds dnsTimeout{4000};
  std::chrono::milliseconds geoTimeout{3000};
};

// Outcome of one probe request.
struct ProbeHttpResult {
  std::optional<int> statusCode;                                                  // absent on error
  std::optional<QString> body;                                                    // absent on error or when not read
  ConnectivityProbeFailureKind failureKind = ConnectivityProbeFailureKind::none;  // none for any answer
  int latencyMs = 0;                                                              // start to end, also on error
  QString line;                                                                   // its line of the log text
};

// Verifies a new tunnel from the client: local network, DNS, the backend, a mainland-China
// website (China purposes and test lines) and the exit address, then decides by the line's
// purpose (ProbePolicyRules). Holds nothing between probes; every request gets a new plain
// HTTP client (no application headers, no credential) that is closed right after it.
class ConnectivityProbeService final {
 public:
  // Bodies of the IP echo and the geo services above this size fail their check.
  static constexpr qsizetype kMaxBodyBytes = 64 * 1024;

  // `tls`: the HTTP clients' TLS configuration (the default one when absent; the dev build adds
  // the devstack's CA). Collaborators are borrowed and must outlive the service.
  explicit ConnectivityProbeService(
      ConnectivityProbeEndpoints endpoints = ConnectivityProbeEndpoints::fromBuildSettings(),
      ConnectivityProbeTimings timings = {}, HostResolver& resolver = HostResolver::system(),
      ConnectivitySource& connectivity = ConnectivitySource::system(),
      platform::Scheduler& scheduler = defaultScheduler(),
      std::optional<QSslConfiguration> tls = buildTlsConfiguration());
  Q_DISABLE_COPY_MOVE(ConnectivityProbeService)

  // The process's probe, made on first use with the build's targets and waits (or those of
  // a ScopedProcessProbeSetup active then).
  static ConnectivityProbeService& instance();

  // The targets and waits the process's probe is made with, in place of the build's, while
  // this lives (the end-to-end harness points the real client's probe at the loopback
  // stand-ins). It must be in place before the probe's first use.
  class ScopedProcessProbeSetup final {
   public:
    ScopedProcessProbeSetup(ConnectivityProbeEndpoints endpoints, ConnectivityProbeTimings timings);
    ~ScopedProcessProbeSetup();
    ScopedProcessProbeSetup(const ScopedProcessProbeSetup&) = delete;
    ScopedProcessProbeSetup& operator=(const ScopedProcessProbeSetup&) = delete;

    const ConnectivityProbeEndpoints& endpoints() const { return endpoints_; }
    const ConnectivityProbeTimings& timings() const { return timings_; }

   private:
    ConnectivityProbeEndpoints endpoints_;
    ConnectivityProbeTimings timings_;
    const ScopedProcessProbeSetup* previous_;
  };

  // Probes the tunnel to `node`. Never throws: failures become kinds and log lines. The session
  // id only labels the developer trace. Parameters by value: the coroutine keeps its copies.
  QCoro::Task<ConnectivityProbeResult> probe(NodeInfo node, RoutePurpose purpose, QString sessionId);

  const ConnectivityProbeEndpoints& endpoints() const { return endpoints_; }
  const ConnectivityProbeTimings& timings() const { return timings_; }

  // The build's TLS configuration: the default plus the build's extra CA, when it names one.
  static std::optional<QSslConfiguration> buildTlsConfiguration();

 private:
  friend class ProbeRun;
  static platform::Scheduler& defaultScheduler();

  // One GET on a new client; `readBody` keeps the (strict UTF-8, capped) body.
  QCoro::Task<ProbeHttpResult> get(QString url, QString label, bool readBody, std::chrono::milliseconds timeout);

  ConnectivityProbeEndpoints endpoints_;
  ConnectivityProbeTimings timings_;
  HostResolver& resolver_;
  ConnectivitySource& connectivity_;
  platform::Scheduler& scheduler_;
  std::optional<QSslConfiguration> tls_;
};

}  // namespace brisvale
