/*
 * Acts as a plug-in whose behaviour the caller picks by method name, and leaves what happened in a
 * record that can be read from outside. Registration builds the plug-in, which binds to the
 * current record, opens two channels that share one handler and adds a window-message delegate.
 * The vectors in the record are written under its mutex, because handlers may run on the worker
 * thread. Reset the record only while no plug-in is alive, since a plug-in keeps a reference to
 * it.
 */
#include "fake_plugin.h"

#include <chrono>

namespace platform {

namespace {

constexpr uint32_t kWmClose = 0x0010;

// Returns the owning pointer by reference, so a reset can swap the record while the slot itself
// stays in place. The first call creates a record, so reading before any reset works.
std::unique_ptr<FakePluginRecord>& recordSlot() {
  static std::unique_ptr<FakePluginRecord> record = std::make_unique<FakePluginRecord>();
  return record;
}

class FakePlugin final : public Plugin {
 public:
  explicit FakePlugin(PluginRegistrar* registrar) : registrar_(registrar), record_(fakePluginRecord()) {
    work_ = std::make_unique<MethodChannel>(registrar->messenger(), "test/work");
    ui_ = std::make_unique<MethodChannel>(registrar->messenger(), "test/ui");
    work_->setMethodCallHandler(
        [this](const MethodCall& call, std::unique_ptr<MethodResult> result) { handle(call, std::move(result)); });
    ui_->setMethodCallHandler(
        [this](const MethodCall& call, std::unique_ptr<MethodResult> result) { handle(call, std::move(result)); });
    // The lambda uses this, so the registration must end before the plug-in does; the id is kept
    // in the record for the destructor.
    record_.delegateId = registrar->registerTopLevelWindowProcDelegate(
        [this](void*, uint32_t message, uintptr_t, intptr_t) -> std::optional<intptr_t> {
          {
            // The lock covers only the push and is released before the channel call below.
            std::lock_guard lock(record_.mutex);
            record_.windowMessages.push_back(message);
          }
          // Returning 0 marks the close as handled with result 0. With swallowClose off, the close
          // passes on like other messages.
          if (message == kWmClose && record_.swallowClose) {
            ui_->invokeMethod("onCloseRequested");
            return 0;
          }
          return std::nullopt;
        });
  }

  ~FakePlugin() override {
    // The delegate goes first because it uses ui_. The count rises only after both channels are
    // gone, so a reader who sees it knows the teardown got that far.
    if (record_.delegateId != 0) {
      registrar_->unregisterTopLevelWindowProcDelegate(record_.delegateId);
    }
    ui_.reset();
    work_.reset();
    record_.destroyed++;
  }

 private:
  void handle(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    const std::string& method = call.methodName();
    if (method == "echo") {
      result->success(call.arguments());
    } else if (method == "fail") {
      result->error("bad_thing", "it failed", call.arguments());
    } else if (method == "drop") {
      // destroyed unanswered
    } else if (method == "twice") {
      result->success(1);
      result->success(2);
      result->error("late", "ignored");
    } else if (method == "thread") {
      {
        std::lock_guard lock(record_.mutex);
        record_.workThreads.push_back(std::this_thread::get_id());
      }
      result->success(EncodableValue());
    } else if (method == "order") {
      // The pointer is null when the argument is not an int32: 5 is recorded as 5, a string as -1.
      const int32_t* n = call.arguments().getIf<int32_t>();
      {
        std::lock_guard lock(record_.mutex);
        record_.order.push_back(n ? *n : -1);
      }
      result->success(call.arguments());
    } else if (method == "block") {
      // Works once per record, as a promise can be set only once. releaseBlock must hold a valid
      // future beforehand; the five-second limit ends the wait if nobody releases it.
      record_.blockEntered.set_value();
      record_.releaseBlock.wait_for(std::chrono::seconds(5));
      // Still running a while after the release, so a shutdown that did not wait for it would
      // see it unfinished (nothing signals that the shutdown is waiting).
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      record_.blockFinished = true;
      result->success(EncodableValue());
    } else if (method == "callApp") {
      // Calls the application and reports the outcome into the record.
      FakePluginRecord* record = &record_;
      // Captures the record rather than this, so a late reply does not touch the plug-in, but the
      // record must still exist.
      auto push = [record](std::string text) {
        std::lock_guard lock(record->mutex);
        record->appReplies.push_back(std::move(text));
      };
      ui_->invokeMethod("fromPlugin", std::make_unique<EncodableValue>(call.arguments()),
                        std::make_unique<MethodResultFunctions>(
                            [push](const EncodableValue& value) {
                              // A string reply "hi" is recorded as "success:hi"; other types are
                              // recorded by type name.
                              const std::string* text = value.string();
                              push("success:" + (text ? *text : std::string(value.typeName())));
                            },
                            [push](const std::string& code, const std::string& message, const EncodableValue&) {
                              push("error:" + code + ":" + message);
                            },
                            [push] { push("not_implemented"); }));
      // This answer does not carry the application's outcome, so wait for appReplies separately.
      result->success(EncodableValue());
    } else {
      result->notImplemented();
    }
  }

  PluginRegistrar* registrar_;
  FakePluginRecord& record_;
  std::unique_ptr<MethodChannel> work_;
  std::unique_ptr<MethodChannel> ui_;
};

}  // namespace

FakePluginRecord& fakePluginRecord() { return *recordSlot(); }

void resetFakePluginRecord() { recordSlot() = std::make_unique<FakePluginRecord>(); }

extern "C" void FakePluginRegisterWithRegistrar(BrisvaleDesktopPluginRegistrarRef registrar) {
  PluginRegistrar* wrapper = PluginRegistrarManager::instance().getRegistrar<PluginRegistrar>(registrar);
  wrapper->addPlugin(std::make_unique<FakePlugin>(wrapper));
}

}  // namespace platform
