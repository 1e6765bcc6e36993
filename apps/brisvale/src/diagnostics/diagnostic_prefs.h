#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "platform/storage/preference_store.h"

namespace brisvale {

// The preference keys reserved for the result of a diagnostic upload. Nothing writes them;
// the sign-out wipe removes them.
class DiagnosticPrefs final {
 public:
  // "diag_last_upload_id", "diag_last_upload_path", "diag_last_upload_ok",
  // "diag_last_upload_at", "diag_last_upload_err".
  static const QStringList& keys();

  // Starts the removal of all five keys at once and waits for all of them; a failing write of
  // the store reaches the caller (PreferenceWriteError) after all five have ended.
  static QCoro::Task<void> clearAll(platform::PreferenceStore& store);
};

}  // namespace brisvale
