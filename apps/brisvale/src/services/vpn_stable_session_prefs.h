#pragma once

#include <qcoro/qcorotask.h>

#include "services/cache/preference_store_source.h"

namespace brisvale {

// Remembers that a connect was verified by the connectivity probe. Written after every
// verified connect, removed on a user disconnect, a line-switch teardown and the sign-out wipe;
// nothing reads it. Store failures reach the caller.
class VpnStableSessionPrefs final {
 public:
  static constexpr char kHadStableProbeKey[] = "velmora_vpn_had_stable_probe_v1";

  explicit VpnStableSessionPrefs(PreferenceStoreSource& preferences = PreferenceStoreSource::process())
      : preferences_(preferences) {}
  Q_DISABLE_COPY_MOVE(VpnStableSessionPrefs)

  static VpnStableSessionPrefs& instance();

  QCoro::Task<void> markHadSuccessfulStableProbe();
  QCoro::Task<void> clear();

 private:
  PreferenceStoreSource& preferences_;
};

}  // namespace brisvale
