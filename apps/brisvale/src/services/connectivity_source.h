#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>

namespace brisvale {

// The system's network-connectivity status, as a list of connection kinds ("ethernet", "wifi",
// "mobile", "bluetooth", "other", "unknown", or "none" when the system reports no network).
class ConnectivitySource {
 public:
  virtual ~ConnectivitySource() = default;

  // Throws (a std::exception) when the system cannot tell.
  virtual QCoro::Task<QStringList> connectionKinds() = 0;

  // The system's own source (QNetworkInformation).
  static ConnectivitySource& system();
};

// Reads QNetworkInformation. Only a reachability of "disconnected" counts as no network; an
// unknown reachability counts as connected, so a missing backend never blocks a connect.
class SystemConnectivitySource final : public ConnectivitySource {
 public:
  SystemConnectivitySource() = default;
  Q_DISABLE_COPY_MOVE(SystemConnectivitySource)

  QCoro::Task<QStringList> connectionKinds() override;
};

}  // namespace brisvale
