#pragma once

#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

#include "models/vpn_profile.h"
#include "platform/core/json.h"
#include "services/windows/tunnel_stage.h"

namespace brisvale {

// The platform backend behind NativeVpnService. Its one implementation is WindowsVpnIpcBackend.
class VpnPlatformBackend {
 public:
  virtual ~VpnPlatformBackend() = default;

  // The class name the façade's trace shows.
  virtual QString backendName() const = 0;

  virtual QCoro::Task<void> ensureInitialized() = 0;
  virtual QCoro::Task<void> startWithProfile(VpnProfile profile) = 0;
  virtual QCoro::Task<void> stop(bool force, QString reason) = 0;
  // The status reply (a JSON object), or absent.
  virtual QCoro::Task<std::optional<platform::Json>> queryStatus() = 0;
  // One status query whose only lasting effect is the stage it publishes.
  virtual QCoro::Task<void> refreshStageFromNative() = 0;
  virtual QCoro::Task<TunnelStage> currentStage() = 0;
  virtual TunnelStageStream& stageStream() = 0;
};

}  // namespace brisvale
