/*
 * Keeps a single list of preference keys and removes each of them from the given store, so a key
 * added to the list is wiped too.
 */
#include "diagnostics/diagnostic_prefs.h"

#include <vector>

#include "platform/async/when_all.h"

namespace brisvale {

const QStringList& DiagnosticPrefs::keys() {
  static const QStringList keys = {QStringLiteral("diag_last_upload_id"), QStringLiteral("diag_last_upload_path"),
                                   QStringLiteral("diag_last_upload_ok"), QStringLiteral("diag_last_upload_at"),
                                   QStringLiteral("diag_last_upload_err")};
  return keys;
}

QCoro::Task<void> DiagnosticPrefs::clearAll(platform::PreferenceStore& store) {
  std::vector<QCoro::Task<void>> removals;
  removals.reserve(std::size_t(keys().size()));
  for (const QString& key : keys()) {
    // The key is a reference into the static list, so it stays valid for removals still pending
    // after the loop.
    removals.push_back(store.remove(key));
  }
  co_await platform::whenAll(std::move(removals));
}

}  // namespace brisvale
