#pragma once

#include "platform/async/lifetime.h"
#include "platform/async/scheduler.h"
#include "platform/storage/json_backed_preference_store.h"

namespace platform {

// An in-memory preference store for tests. Writes complete a turn later (a zero delay on
// `scheduler`), as the file store's do, and can be told to fail. A write still waiting when the
// store goes ends without touching it.
class MemoryPreferenceStore final : public JsonBackedPreferenceStore {
 public:
  // `values`: the stored values to start from, as the file holds them (a JSON object).
  explicit MemoryPreferenceStore(Json values = Json::object(), Scheduler& scheduler = Scheduler::instance());

  // While set, every write throws PreferenceWriteError (the in-memory view still changes).
  void setFailWrites(bool fail) { failWrites_ = fail; }
  // Writes that completed successfully.
  int commitCount() const { return commitCount_; }
  // The values as they were when the last successful write completed.
  const Json& committedValues() const { return committed_; }

 protected:
  QCoro::Task<void> commit() override;

 private:
  Scheduler& scheduler_;
  bool failWrites_ = false;
  int commitCount_ = 0;
  Json committed_;
  Lifetime lifetime_;
};

}  // namespace platform
