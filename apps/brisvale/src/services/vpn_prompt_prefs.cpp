/*
 * Backs three independent yes/no markers with one reader and one writer over the preference store.
 * The public methods only choose a key and return the helper's task, so a new marker needs a key
 * and two such forwarders. Changing a key's text makes users who have already seen that prompt
 * count as not having seen it.
 */
#include "services/vpn_prompt_prefs.h"

#include "services/cache/preference_store_source.h"

namespace brisvale {

// The keys are string literals with static storage, so the coroutines may keep the pointers.
QCoro::Task<bool> VpnPromptPrefs::flag(const char* key) {
  platform::PreferenceStore* store = co_await PreferenceStoreSource::process().obtain();
  // A key that was not written yet has no value and reads as false, so no default has to be stored
  // first.
  co_return store->getBool(QString::fromLatin1(key)).value_or(false);
}

QCoro::Task<void> VpnPromptPrefs::setFlag(const char* key) {
  platform::PreferenceStore* store = co_await PreferenceStoreSource::process().obtain();
  co_await store->setBool(QString::fromLatin1(key), true);
}

QCoro::Task<bool> VpnPromptPrefs::hasShownVpnPermissionExplainer() { return flag(kVpnPermissionExplainerKey); }
QCoro::Task<void> VpnPromptPrefs::setVpnPermissionExplainerShown() { return setFlag(kVpnPermissionExplainerKey); }
QCoro::Task<bool> VpnPromptPrefs::hasShownNotificationPermissionExplainer() {
  return flag(kNotificationPermissionExplainerKey);
}
QCoro::Task<void> VpnPromptPrefs::setNotificationPermissionExplainerShown() {
  return setFlag(kNotificationPermissionExplainerKey);
}
QCoro::Task<bool> VpnPromptPrefs::hasShownNotificationDeniedConnectedBanner() {
  return flag(kNotificationDeniedConnectedBannerKey);
}
QCoro::Task<void> VpnPromptPrefs::setNotificationDeniedConnectedBannerShown() {
  return setFlag(kNotificationDeniedConnectedBannerKey);
}

}  // namespace brisvale
