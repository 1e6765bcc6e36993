#pragma once

#include <QHostAddress>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/async/scheduler.h"
#include "services/connectivity_source.h"
#include "services/host_resolver.h"

namespace brisvale::testing {

// Answers, fails or never answers a lookup, as a test sets it.
class FakeResolver final : public HostResolver {
 public:
  enum class Mode { answer, socketError, otherError, emptyAnswer, hang };

  explicit FakeResolver(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

  QCoro::Task<QList<QHostAddress>> lookup(QString host, platform::CancelToken cancel) override {
    hosts.append(host);
    switch (mode) {
      case Mode::answer:
        break;
      case Mode::socketError:
        throw HostLookupError(HostLookupError::Kind::socket, QStringLiteral("Host not found"));
      case Mode::otherError:
        throw HostLookupError(HostLookupError::Kind::other, QStringLiteral("bad name"));
      case Mode::emptyAnswer:
        co_return QList<QHostAddress>{};
      case Mode::hang:
        co_await scheduler_.delay(std::chrono::hours(1), cancel);  // ends with Cancelled
        break;
    }
    co_return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
  }

  Mode mode = Mode::answer;
  QStringList hosts;

 private:
  platform::Scheduler& scheduler_;
};

// Reports the connection kinds a test sets, or fails.
class FakeConnectivity final : public ConnectivitySource {
 public:
  QCoro::Task<QStringList> connectionKinds() override {
    ++calls;
    if (onCall) onCall();
    if (fail) throw std::runtime_error("no backend");
    QStringList answer = kinds;  // a copy: co_return may move from what it is given
    co_return answer;
  }

  QStringList kinds{QStringLiteral("ethernet")};
  bool fail = false;
  int calls = 0;
  std::function<void()> onCall;
};

}  // namespace brisvale::testing
