/*
 * Answers which kind of network the machine is on, by asking Qt in two steps. Reachability is
 * checked first and can settle the answer as "none" or "unknown"; otherwise the transport medium
 * picks the word. The list returned holds exactly one entry.
 */
#include "services/connectivity_source.h"

#include <QNetworkInformation>
#include <stdexcept>

namespace brisvale {

QCoro::Task<QStringList> SystemConnectivitySource::connectionKinds() {
  using Info = QNetworkInformation;
  // Loading is tried only while no instance exists, so later calls reuse the backend that an
  // earlier call loaded.
  if (!Info::instance() && !Info::loadBackendByFeatures(Info::Feature::Reachability)) {
    throw std::runtime_error("no network information backend");
  }
  const Info* info = Info::instance();
  if (!info) throw std::runtime_error("no network information backend");
  switch (info->reachability()) {
    case Info::Reachability::Disconnected:
      co_return QStringList{QStringLiteral("none")};
    case Info::Reachability::Unknown:
      co_return QStringList{QStringLiteral("unknown")};
    case Info::Reachability::Local:
    case Info::Reachability::Site:
    case Info::Reachability::Online:
      break;
  }
  // Local and Site get here as well as Online: Wi-Fi without Internet access still gives "wifi".
  switch (info->transportMedium()) {
    case Info::TransportMedium::Ethernet:
      co_return QStringList{QStringLiteral("ethernet")};
    case Info::TransportMedium::WiFi:
      co_return QStringList{QStringLiteral("wifi")};
    case Info::TransportMedium::Cellular:
      co_return QStringList{QStringLiteral("mobile")};
    case Info::TransportMedium::Bluetooth:
      co_return QStringList{QStringLiteral("bluetooth")};
    case Info::TransportMedium::Unknown:
      break;
  }
  co_return QStringList{QStringLiteral("other")};
}

ConnectivitySource& ConnectivitySource::system() {
  static SystemConnectivitySource source;
  return source;
}

}  // namespace brisvale
