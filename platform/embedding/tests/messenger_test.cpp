// The C interface directly: answers, handler changes, shutdown and window delegates.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/embedding/desktop_embedding.h"
#include "platform/embedding/plugin_registrar.h"
#include "platform/embedding/standard_codec.h"
#include "platform/embedding/testing/headless_embedding_host.h"
#include "platform/testing/wait_until.h"

namespace platform {
namespace {

// The three vectors grow together, so one index describes one reply. There is no lock: replies
// must arrive on the thread that reads the log.
struct ReplyLog {
  std::vector<std::vector<uint8_t>> replies;
  std::vector<BrisvaleDesktopReplyStatus> statuses;
  std::vector<std::thread::id> threads;
};

// Copies the bytes into the log, so checks can run after the callback has returned. The user
// pointer must be a live ReplyLog; it is dereferenced unchecked.
void logReply(const uint8_t* data, size_t size, BrisvaleDesktopReplyStatus status, void* user) {
  auto* log = static_cast<ReplyLog*>(user);
  log->replies.emplace_back(data, data + size);
  log->statuses.push_back(status);
  log->threads.push_back(std::this_thread::get_id());
}

// Holds delivered messages together with their response ids, leaving each test to decide when,
// from where and whether to answer.
struct Inbox {
  std::vector<BrisvaleDesktopResponseId> ids;
  std::vector<std::vector<uint8_t>> messages;
};

// Stores the id without responding, so the sender's reply stays pending after this returns.
void keepMessage(BrisvaleDesktopMessengerRef, const char*, const uint8_t* data, size_t size,
                 BrisvaleDesktopResponseId id, void* user) {
  auto* inbox = static_cast<Inbox*>(user);
  inbox->ids.push_back(id);
  inbox->messages.emplace_back(data, data + size);
}

class EmbeddingMessenger : public ::testing::Test {
 protected:
  // The result of the wait is dropped, so a time-out shows up only in the checks that follow it.
  void spin(const std::function<bool()>& done) { platform::testing::waitUntil(done, std::chrono::seconds(10)); }

  // Only "w" runs on the worker thread; other channels such as "c" are delivered on the GUI
  // thread. The host is declared first because both messenger ends below are taken from it.
  HeadlessEmbeddingHost host_{HeadlessEmbeddingHostOptions{{"w"}, nullptr, {}}};
  BrisvaleDesktopMessengerRef app_ = host_.embedding().appMessenger();
  BrisvaleDesktopMessengerRef platform_ = host_.embedding().platformMessenger();
};

// Follows one message through queueing, delivery, an answer from a foreign thread and the reply
// back on the GUI thread.
TEST_F(EmbeddingMessenger, EachMessageIsAnsweredExactlyOnceOnTheGuiThread) {
  Inbox inbox;
  BrisvaleDesktopMessengerSetCallback(platform_, "c", &keepMessage, &inbox);
  ReplyLog log;
  const uint8_t payload[] = {1, 2, 3};
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(app_, "c", payload, sizeof payload, &logReply, &log));
  EXPECT_TRUE(inbox.ids.empty());  // queued, not delivered inside the send
  spin([&] { return !inbox.ids.empty(); });
  ASSERT_EQ(inbox.ids.size(), 1u);
  EXPECT_EQ(inbox.messages[0], (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_NE(inbox.ids[0], 0u);

  // Answered from another thread; the second answer and an unknown id are ignored.
  const uint8_t answer[] = {9};
  // Joining here fixes the order: the {9} answer is in before the duplicate below is tried, so it
  // is the one that must win.
  std::thread([&] { BrisvaleDesktopMessengerRespond(platform_, inbox.ids[0], answer, sizeof answer); }).join();
  BrisvaleDesktopMessengerRespond(platform_, inbox.ids[0], nullptr, 0);
  BrisvaleDesktopMessengerRespond(platform_, 123456, nullptr, 0);
  spin([&] { return !log.replies.empty(); });
  host_.processEvents();  // anything else the answers queued comes now
  ASSERT_EQ(log.replies.size(), 1u);
  EXPECT_EQ(log.replies[0], std::vector<uint8_t>{9});
  EXPECT_EQ(log.statuses[0], BRISVALE_DESKTOP_REPLY_ANSWERED);
  // The answer was given on another thread, yet the reply callback must run on this one.
  EXPECT_EQ(log.threads[0], std::this_thread::get_id());
}

// A message sent from one end must reach the handler at the opposite end only, even when both ends
// use the same channel name.
TEST_F(EmbeddingMessenger, EndsAreSeparateAndBadSendsAreRefused) {
  Inbox appInbox;
  Inbox platformInbox;
  BrisvaleDesktopMessengerSetCallback(app_, "c", &keepMessage, &appInbox);
  BrisvaleDesktopMessengerSetCallback(platform_, "c", &keepMessage, &platformInbox);
  // Null data is accepted when the size is 0, and a sender that wants no reply may pass a null
  // callback.
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(platform_, "c", nullptr, 0, nullptr, nullptr));
  spin([&] { return !appInbox.ids.empty(); });
  EXPECT_EQ(appInbox.ids.size(), 1u);
  EXPECT_TRUE(platformInbox.ids.empty());
  BrisvaleDesktopMessengerRespond(app_, appInbox.ids[0], nullptr, 0);

  const uint8_t byte = 0;
  // Refused in turn: no channel name, null data with a size of 4, and no messenger. The null user
  // pointer also means logReply would crash if a refused send still called it.
  EXPECT_FALSE(BrisvaleDesktopMessengerSend(app_, nullptr, &byte, 1, &logReply, nullptr));
  EXPECT_FALSE(BrisvaleDesktopMessengerSend(app_, "c", nullptr, 4, &logReply, nullptr));
  EXPECT_FALSE(BrisvaleDesktopMessengerSend(nullptr, "c", &byte, 1, &logReply, nullptr));
}

// Removing a handler must block until a call already running in it has returned; otherwise the
// owner could free the user data while the worker still uses it.
TEST_F(EmbeddingMessenger, ClearingWaitsForTheRunningWorkerCall) {
  // Lives on the test's stack and is shared with the worker: entered tells the test that the call
  // has started, finished tells whether it ran to its end.
  struct Slow {
    std::promise<void> entered;
    std::atomic<bool> finished{false};
  } slow;
  auto callback = [](BrisvaleDesktopMessengerRef messenger, const char*, const uint8_t*, size_t,
                     BrisvaleDesktopResponseId id, void* user) {
    auto* s = static_cast<Slow*>(user);
    s->entered.set_value();
    // Long enough that a clear that did not wait would see the call unfinished; nothing
    // signals "the clear is waiting", so this one wait is real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Set before responding, so the flag is already true when the answer goes out.
    s->finished = true;
    BrisvaleDesktopMessengerRespond(messenger, id, nullptr, 0);
  };
  BrisvaleDesktopMessengerSetCallback(platform_, "w", callback, &slow);
  ReplyLog log;
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(app_, "w", nullptr, 0, &logReply, &log));
  // Blocks this thread without running the event loop. That works because "w" is delivered on the
  // worker thread; a GUI-thread channel could not make progress here.
  ASSERT_EQ(slow.entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Passing null user data removes the handler although it was set with &slow. The next test
  // passes user data to limit the removal.
  BrisvaleDesktopMessengerSetCallback(platform_, "w", nullptr, nullptr);
  EXPECT_TRUE(slow.finished.load());

  // Cleared: the next message finds no handler.
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(app_, "w", nullptr, 0, &logReply, &log));
  // Both replies are awaited together: one from the slow call, one from the message sent after the
  // removal.
  spin([&] { return log.statuses.size() == 2; });
  ASSERT_EQ(log.statuses.size(), 2u);
  EXPECT_EQ(log.statuses[0], BRISVALE_DESKTOP_REPLY_ANSWERED);
  EXPECT_EQ(log.statuses[1], BRISVALE_DESKTOP_REPLY_NO_HANDLER);
}

// When a new owner has taken over a channel name, the old owner's clean-up must not remove the new
// handler.
TEST_F(EmbeddingMessenger, ClearingWithUserDataLeavesASuccessorsHandler) {
  Inbox first;
  Inbox second;
  BrisvaleDesktopMessengerSetCallback(app_, "c", &keepMessage, &first);
  BrisvaleDesktopMessengerSetCallback(app_, "c", &keepMessage, &second);
  // The second registration replaced the first, so the current user data is &second. A clear
  // naming &first does not match and leaves it in place.
  BrisvaleDesktopMessengerSetCallback(app_, "c", nullptr, &first);  // first's owner goes
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(platform_, "c", nullptr, 0, nullptr, nullptr));
  spin([&] { return !second.ids.empty(); });
  EXPECT_TRUE(first.ids.empty());
  EXPECT_EQ(second.ids.size(), 1u);

  // Two application channels on one name: the older one going does not silence the newer.
  auto older = std::make_unique<AppMethodChannel>(app_, "d");
  older->setMethodCallHandler([](MethodCall) -> QCoro::Task<EncodableValue> { co_return EncodableValue("older"); });
  AppMethodChannel newer(app_, "d");
  newer.setMethodCallHandler([](MethodCall) -> QCoro::Task<EncodableValue> { co_return EncodableValue("newer"); });
  older.reset();
  ReplyLog log;
  // The message goes in at the raw C level, so the call is encoded by hand here and the reply
  // envelope decoded by hand below.
  const std::vector<uint8_t> call = StandardMethodCodec::instance().encodeMethodCall(MethodCall("m"));
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(platform_, "d", call.data(), call.size(), &logReply, &log));
  spin([&] { return !log.replies.empty(); });
  ASSERT_EQ(log.replies.size(), 1u);
  std::optional<MethodReply> reply =
      StandardMethodCodec::instance().decodeEnvelope(log.replies[0].data(), log.replies[0].size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->result, EncodableValue("newer"));
}

// Checks what a shutdown leaves behind: pending messages are answered, and registrars and
// messengers can still be called but refuse to work.
TEST_F(EmbeddingMessenger, ShutdownRunsDestructionHandlersLastFirstAndAnswersWhatIsLeft) {
  struct Order {
    std::vector<std::string> names;
    bool messengerLiveInHandler = false;
  } order;
  auto destroyed = [](BrisvaleDesktopPluginRegistrarRef registrar, void* user) {
    auto* o = static_cast<Order*>(user);
    o->names.push_back(o->names.empty() ? "second" : "first");
    // The messenger must still be reachable inside a destruction handler, so a plug-in can take
    // down its channels there. After the shutdown the same query gives null.
    o->messengerLiveInHandler = BrisvaleDesktopPluginRegistrarGetMessenger(registrar) != nullptr;
  };
  BrisvaleDesktopPluginRegistrarRef first = host_.embedding().createRegistrar("first");
  BrisvaleDesktopPluginRegistrarRef second = host_.embedding().createRegistrar("second");
  BrisvaleDesktopPluginRegistrarSetDestructionHandler(first, destroyed, &order);
  BrisvaleDesktopPluginRegistrarSetDestructionHandler(second, destroyed, &order);

  // One message delivered and never answered, one still queued.
  Inbox inbox;
  BrisvaleDesktopMessengerSetCallback(platform_, "c", &keepMessage, &inbox);
  ReplyLog log;
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(app_, "c", nullptr, 0, &logReply, &log));
  // Spinning delivers the first message. The second is sent without spinning afterwards, so it is
  // still in the queue when the shutdown starts.
  spin([&] { return !inbox.ids.empty(); });
  ASSERT_TRUE(BrisvaleDesktopMessengerSend(app_, "c", nullptr, 0, &logReply, &log));

  host_.shutdown();
  EXPECT_EQ(order.names, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(order.messengerLiveInHandler);
  // The unanswered message and the queued one both end with the no-handler status, so no sender is
  // left waiting.
  EXPECT_EQ(log.statuses, (std::vector<BrisvaleDesktopReplyStatus>{BRISVALE_DESKTOP_REPLY_NO_HANDLER,
                                                                   BRISVALE_DESKTOP_REPLY_NO_HANDLER}));
  // Still one: the queued message was answered without being delivered to the handler.
  EXPECT_EQ(inbox.ids.size(), 1u);
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetMessenger(first), nullptr);
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetView(first), nullptr);
  // The send is refused outright and must not call logReply either; the count of two statuses
  // below covers that as well as the late answer.
  EXPECT_FALSE(BrisvaleDesktopMessengerSend(app_, "c", nullptr, 0, &logReply, &log));
  BrisvaleDesktopMessengerRespond(platform_, inbox.ids[0], nullptr, 0);  // late answer: ignored
  host_.processEvents();                                                 // what it would have queued runs now
  EXPECT_EQ(log.statuses.size(), 2u);
  // Registration after shutdown gives 0, the same value a null delegate gets, and so never a
  // usable id.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
                first, [](void*, uint32_t, uintptr_t, intptr_t, void*, intptr_t*) { return true; }, nullptr),
            0);
}

// ---- window-procedure delegates ----

struct DelegateScript {
  // Shared by the scripts of one test, so the names show the order across delegates.
  std::vector<std::string>* calls;
  std::string name;
  bool handle;
  intptr_t result;
  BrisvaleDesktopPluginRegistrarRef registrar = nullptr;
  // Zero means remove nothing, which works because real ids start at 1.
  int32_t removeId = 0;  // unregistered from inside the call
};

// Logs its name before anything else, so a delegate that declines or removes another still shows
// up. The result is written only when the message is handled.
bool scriptedDelegate(void*, uint32_t, uintptr_t, intptr_t, void* user, intptr_t* result) {
  auto* script = static_cast<DelegateScript*>(user);
  script->calls->push_back(script->name);
  if (script->removeId != 0) {
    BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(script->registrar, script->removeId);
  }
  if (script->handle) {
    *result = script->result;
  }
  return script->handle;
}

// Delegates run in registration order until one handles the message, and removals made during a
// run count at once.
TEST_F(EmbeddingMessenger, WindowDelegatesRunInOrderAndTheFirstHandlerWins) {
  BrisvaleDesktopPluginRegistrarRef registrar = host_.embedding().createRegistrar("p");
  std::vector<std::string> calls;
  DelegateScript a{&calls, "a", false, 0};
  DelegateScript b{&calls, "b", true, 42};
  DelegateScript c{&calls, "c", true, 7};
  const int32_t idA =
      BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &scriptedDelegate, &a);
  const int32_t idB =
      BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &scriptedDelegate, &b);
  const int32_t idC =
      BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &scriptedDelegate, &c);
  EXPECT_EQ(idA, 1);
  EXPECT_EQ(idB, 2);
  EXPECT_EQ(idC, 3);
  // The refused registration uses up no id: the next successful one below gets 4.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, nullptr, nullptr), 0);

  // a declines, b handles with 42, and c is not reached, so its 7 does not appear.
  EXPECT_EQ(host_.sendWindowMessage(nullptr, 0x10), std::optional<intptr_t>(42));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

  // b removes c while it runs, then is removed itself: ids are never reused.
  calls.clear();
  b.handle = false;
  b.registrar = registrar;
  b.removeId = idC;
  // Now b declines after removing c. Had c still been called it would have returned 7, so nullopt
  // shows that the removal took effect within the same dispatch.
  EXPECT_EQ(host_.sendWindowMessage(nullptr, 0x10), std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar, idB);
  BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar, 999);
  // Three were registered and c and b are gone, which leaves a. The unknown id 999 changes
  // nothing.
  EXPECT_EQ(host_.embedding().windowProcDelegateCount(), 1u);
  // c comes back under a new id rather than its old 3, so a stale id cannot remove a later
  // delegate. The count is now two.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &scriptedDelegate, &c), 4);

  // Another registrar cannot remove what is not its own.
  BrisvaleDesktopPluginRegistrarRef other = host_.embedding().createRegistrar("q");
  // idA is a live id but belongs to the first registrar, so the call is ignored and the count
  // stays at two.
  BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(other, idA);
  EXPECT_EQ(host_.embedding().windowProcDelegateCount(), 2u);
}

// The view is fetched once and read twice: it must report the current handle, not the one from
// when it was obtained.
TEST_F(EmbeddingMessenger, ViewGivesTheWindowHandle) {
  BrisvaleDesktopPluginRegistrarRef registrar = host_.embedding().createRegistrar("p");
  BrisvaleDesktopViewRef view = BrisvaleDesktopPluginRegistrarGetView(registrar);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(BrisvaleDesktopViewGetWindowHandle(view), nullptr);
  // Any address serves here, since the handle is only stored and compared, not used as a window.
  int window = 0;
  host_.embedding().setWindowHandle(&window);
  EXPECT_EQ(BrisvaleDesktopViewGetWindowHandle(view), &window);
}

// Covers the C getter's size rules, the wrapper's optional result and the end of access at
// shutdown.
TEST(EmbeddingSettings, PluginsReadWhatTheHostSetUntilShutdown) {
  HeadlessEmbeddingHostOptions options;
  options.pluginSettings = {{"p.bound", "250"}, {"p.empty", ""}};
  HeadlessEmbeddingHost host(options);
  BrisvaleDesktopPluginRegistrarRef ref = host.embedding().createRegistrar("settings");
  char buffer[8];
  // Filled with a marker so that an untouched buffer can be told from a written one.
  std::memset(buffer, 'x', sizeof buffer);
  // A null buffer of size 0 asks for the length alone. "250" gives 3, so a caller needs 4 bytes to
  // include the terminator.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, "p.bound", nullptr, 0), 3);
  // The return value is still the full length when the buffer is too small, but nothing is copied.
  // Callers must compare it with their size before reading the buffer.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, "p.bound", buffer, 3), 3);  // no room for the NUL
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, "p.bound", buffer, 4), 3);
  EXPECT_STREQ(buffer, "250");
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, "p.empty", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  // Failed lookups give -1: an unknown name, a null name or a null registrar. A setting that
  // exists gives its length, which is never negative.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, "p.missing", buffer, sizeof buffer), -1);
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, nullptr, buffer, sizeof buffer), -1);
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(nullptr, "p.bound", buffer, sizeof buffer), -1);
  {
    // The wrapper turns -1 into nullopt and handles the buffer itself. The block ends its life
    // before the shutdown below.
    PluginRegistrar registrar(ref);
    EXPECT_EQ(registrar.setting("p.bound"), std::optional<std::string>("250"));
    EXPECT_EQ(registrar.setting("p.empty"), std::optional<std::string>(""));
    EXPECT_EQ(registrar.setting("p.missing"), std::nullopt);
  }
  host.shutdown();
  // The same reference and name that gave 3 before now give -1: the reference may still be passed
  // in, but the settings are gone.
  EXPECT_EQ(BrisvaleDesktopPluginRegistrarGetSetting(ref, "p.bound", buffer, sizeof buffer), -1);
}

TEST(EmbeddingSettings, TheTestHostTakesSettingsOnlyFromItsOptions) {
  const std::string name = "tarnwick_windows_vpn.pipe_io_bound_ms";
  // Set before either host is built, so a host that read the environment at construction would
  // pick up 300.
  qputenv("BRISVALE_PIPE_IO_BOUND_MS", "300");
  {
    // With default options the setting must be absent, even though the variable is present.
    HeadlessEmbeddingHost host;
    PluginRegistrar registrar(host.embedding().createRegistrar("env"));
    EXPECT_EQ(registrar.setting(name), std::nullopt);
  }
  HeadlessEmbeddingHostOptions options;
  options.pluginSettings[name] = "700";
  HeadlessEmbeddingHost host(options);
  PluginRegistrar registrar(host.embedding().createRegistrar("option"));
  // The option's 700 comes through while the variable still says 300.
  EXPECT_EQ(registrar.setting(name), std::optional<std::string>("700"));
  // The environment belongs to the whole process, so the variable is removed to keep it from later
  // tests.
  qunsetenv("BRISVALE_PIPE_IO_BOUND_MS");
}

}  // namespace
}  // namespace platform
