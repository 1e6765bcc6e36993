/*
 * Sets or removes a single boolean in the preference store, which it obtains for each call. The
 * cleared state is a missing key, not a stored false.
 */
#include "services/vpn_stable_session_prefs.h"

namespace brisvale {

VpnStableSessionPrefs& VpnStableSessionPrefs::instance() {
  static VpnStableSessionPrefs prefs;
  return prefs;
}

QCoro::Task<void> VpnStableSessionPrefs::markHadSuccessfulStableProbe() {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->setBool(QString::fromLatin1(kHadStableProbeKey), true);
}

QCoro::Task<void> VpnStableSessionPrefs::clear() {
  platform::PreferenceStore* store = co_await preferences_.obtain();
  co_await store->remove(QString::fromLatin1(kHadStableProbeKey));
}

}  // namespace brisvale
