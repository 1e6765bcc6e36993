// A fake plug-in registered through the C interface, driven from the application end.

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "fake_plugin.h"
#include "platform/embedding/standard_codec.h"
#include "platform/embedding/testing/headless_embedding_host.h"
#include "platform/testing/wait_until.h"

namespace platform {
namespace {

// Gives each test its own host with the fake plug-in registered on it. The record behind
// fakePluginRecord() is not owned by the fixture, so it outlives the host and has to be reset for
// each test.
class EmbeddingChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before registration so that nothing from an earlier test is counted: the tests below
    // expect exact figures, such as four thread ids or one destruction.
    resetFakePluginRecord();
    HeadlessEmbeddingHostOptions options;
    // Names "test/work" as a worker channel. "test/ui" is left out of the list, and the thread
    // test expects its calls on the test's own thread.
    options.workerChannels = {"test/work"};
    host_ = std::make_unique<HeadlessEmbeddingHost>(options);
    host_->registerPlugin("fake", &FakePluginRegisterWithRegistrar);
  }

  std::unique_ptr<HeadlessEmbeddingHost> host_;
};

TEST_F(EmbeddingChannel, InvokeAnswersSuccessErrorAndNotImplementedOnBothChannels) {
  // The keys are not in sorted order, so sorting them on the way would break the comparison. 1 <<
  // 40 does not fit 32 bits; a smaller int64 would come back as int32.
  const EncodableValue args = EncodableMap{{"b", 1}, {"a", EncodableList{"x", EncodableValue::int64(1LL << 40)}}};
  for (const char* name : {"test/work", "test/ui"}) {
    SCOPED_TRACE(name);
    ChannelOutcome echo = host_->invoke(name, "echo", args);
    ASSERT_TRUE(echo.ok());
    EXPECT_EQ(*echo.value, args);  // order and int64 survive the trip

    ChannelOutcome fail = host_->invoke(name, "fail", "why");
    ASSERT_TRUE(fail.error.has_value());
    EXPECT_EQ(fail.error->kind(), ChannelError::Kind::error);
    EXPECT_EQ(fail.error->code(), "bad_thing");
    EXPECT_EQ(fail.error->message(), "it failed");
    EXPECT_EQ(fail.error->details(), EncodableValue("why"));

    // Method names are compared exactly: another case, a trailing space or an empty name must not
    // reach "echo". "drop" has to end in the same outcome as a name nobody knows.
    for (const char* method : {"unknown", "Echo", "echo ", "", "drop"}) {
      ChannelOutcome outcome = host_->invoke(name, method);
      ASSERT_TRUE(outcome.error.has_value()) << method;
      EXPECT_EQ(outcome.error->kind(), ChannelError::Kind::notImplemented) << method;
    }

    ChannelOutcome twice = host_->invoke(name, "twice");
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(*twice.value, EncodableValue(1));
  }
  // Asks the worker channel once more after the round on "test/ui", so that anything left over
  // from the earlier calls would show as a different answer.
  EXPECT_EQ(host_->invoke("test/work", "twice").value, EncodableValue(1));
}

TEST_F(EmbeddingChannel, ChannelWithoutHandlerGivesNoHandler) {
  // No handler is registered under this name. That is a different outcome from notImplemented,
  // which the calls above get on channels that do have a handler.
  ChannelOutcome outcome = host_->invoke("test/nobody", "echo");
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->kind(), ChannelError::Kind::noHandler);
  EXPECT_EQ(outcome.error->code(), "no_handler");
  // Compares just the start of the text, which leaves the wording after the code free to change.
  EXPECT_TRUE(outcome.error->text().startsWith("ChannelError(no_handler, "));
}

TEST_F(EmbeddingChannel, WorkerChannelRunsOnOneWorkerThreadAndUiChannelOnGuiThread) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(host_->invoke("test/work", "thread").ok());
  }
  ASSERT_TRUE(host_->invoke("test/ui", "thread").ok());
  const auto& threads = fakePluginRecord().workThreads;
  // One entry per call: 0 to 2 come from the worker channel and 3 from the GUI channel. The test
  // itself runs on the GUI thread, so its own id serves as the reference for both.
  ASSERT_EQ(threads.size(), 4u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
  EXPECT_EQ(threads[3], std::this_thread::get_id());
}

// Many calls in flight at once arrive in send order and each resolves once, in order.
TEST_F(EmbeddingChannel, CallsArriveAndResolveInSendOrder) {
  for (const char* name : {"test/work", "test/ui"}) {
    SCOPED_TRACE(name);
    {
      // Without the clear, the second channel would start with the 200 entries of the first. The
      // inner scope gives the mutex back before any call goes out.
      std::lock_guard lock(fakePluginRecord().mutex);
      fakePluginRecord().order.clear();
    }
    constexpr int kCalls = 200;
    // Shared ownership, because each of the 200 coroutines keeps its own reference and may resume
    // long after the loop has moved on.
    auto resolved = std::make_shared<std::vector<int>>();
    AppMethodChannel& channel = host_->channel(name);
    for (int i = 0; i < kCalls; ++i) {
      // Everything goes in as a parameter, since parameters are copied or moved into the coroutine
      // frame. Captures would live in the lambda temporary, which is gone at the end of this
      // statement while the call is still pending.
      [](QCoro::Task<EncodableValue> call, std::shared_ptr<std::vector<int>> out, int n) -> QCoro::Task<void> {
        EncodableValue value = co_await std::move(call);
        // A wrong answer is stored as -1, so if call 7 were answered with 8, the comparison with
        // 0, 1, 2 and so on would fail at that place.
        out->push_back(value == EncodableValue(n) ? n : -1);
      }(channel.invoke("order", i), resolved, i);
    }
    // Nothing runs inside invoke: delivery is queued.
    EXPECT_TRUE(resolved->empty());
    platform::testing::waitUntil([&] { return resolved->size() >= kCalls; }, std::chrono::seconds(10));
    ASSERT_EQ(resolved->size(), static_cast<std::size_t>(kCalls));
    std::vector<int> expected(kCalls);
    for (int i = 0; i < kCalls; ++i) expected[i] = i;
    EXPECT_EQ(*resolved, expected);
    std::lock_guard lock(fakePluginRecord().mutex);
    // Arrival order at the plug-in is checked apart from the order of the answers above, as either
    // could be right while the other is not.
    EXPECT_EQ(std::vector<int>(fakePluginRecord().order.begin(), fakePluginRecord().order.end()), expected);
  }
}

TEST_F(EmbeddingChannel, PluginCallsTheApplication) {
  // No application handler yet: the plug-in's result hears "not implemented".
  ASSERT_TRUE(host_->invoke("test/work", "callApp", "a").ok());
  // Covers the ways a handler can end: a value, a ChannelError of either kind, and some other
  // exception. The last reaches the plug-in under the code "error" with what() as its message,
  // hence "error:error:boom" below.
  host_->channel("test/ui").setMethodCallHandler([](MethodCall call) -> QCoro::Task<EncodableValue> {
    const std::string* text = call.arguments().string();
    if (text != nullptr && *text == "refuse") {
      throw ChannelError::error("refused", "no thanks");
    }
    if (text != nullptr && *text == "unknown") {
      throw ChannelError::notImplemented("test/ui", "fromPlugin");
    }
    if (text != nullptr && *text == "throw") {
      throw std::runtime_error("boom");
    }
    co_return EncodableValue(call.methodName() + ":" + (text ? *text : std::string()));
  });
  for (const char* argument : {"hello", "refuse", "unknown", "throw"}) {
    // callApp succeeds even when the application refuses: its own answer does not carry the
    // application's, which is read from appReplies instead.
    ASSERT_TRUE(host_->invoke("test/ui", "callApp", argument).ok());
  }
  FakePluginRecord& record = fakePluginRecord();
  platform::testing::waitUntil(
      [&] {
        std::lock_guard lock(record.mutex);
        // Five replies: one from the call made before a handler was set, then one for each of the
        // four arguments.
        return record.appReplies.size() >= 5;
      },
      std::chrono::seconds(10));
  std::lock_guard lock(record.mutex);
  EXPECT_EQ(record.appReplies,
            (std::vector<std::string>{"not_implemented", "success:fromPlugin:hello", "error:refused:no thanks",
                                      "not_implemented", "error:error:boom"}));
}

// Raw bytes through the C interface: undecodable calls get the empty reply and reach no handler.
TEST_F(EmbeddingChannel, UndecodableMessagesGetTheEmptyReply) {
  // In order: no bytes; an unknown tag; a string that claims 50 bytes and has one; a complete call
  // "m" with null arguments plus one byte too many; an int32 where the method name belongs.
  const std::vector<std::vector<uint8_t>> garbage = {{}, {0xFF}, {7, 50, 'a'}, {7, 1, 'm', 0, 0}, {3, 0, 0, 0, 0, 0}};
  for (const char* name : {"test/work", "test/ui"}) {
    for (const auto& bytes : garbage) {
      RawChannelReply reply = host_->sendBytes(name, bytes);
      // Checks the answered flag as well as the bytes, because empty bytes alone could also mean
      // that no reply came. The codec reads an empty reply as notImplemented.
      EXPECT_TRUE(reply.answered);
      EXPECT_TRUE(reply.bytes.empty());
      EXPECT_EQ(reply.status, BRISVALE_DESKTOP_REPLY_ANSWERED);
    }
  }
  // The application end treats undecodable calls the same way.
  host_->channel("test/ui").setMethodCallHandler([](MethodCall) -> QCoro::Task<EncodableValue> {
    ADD_FAILURE() << "handler reached";
    co_return EncodableValue();
  });
  // With fromApplication false the bytes travel the other way, towards the application handler set
  // just above.
  RawChannelReply reply = host_->sendBytes("test/ui", {0xEE}, /*fromApplication=*/false);
  EXPECT_TRUE(reply.answered);
  EXPECT_TRUE(reply.bytes.empty());
  EXPECT_EQ(reply.status, BRISVALE_DESKTOP_REPLY_ANSWERED);
}

TEST_F(EmbeddingChannel, ShutdownDestroysThePluginAndAnswersLaterCallsWithNoHandler) {
  // A GUI-thread channel: the call is still queued when the embedding goes down.
  AppMethodChannel& channel = host_->channel("test/ui");
  // The optional stays empty until the call fails with a ChannelError. A call that succeeded or
  // never resolved would therefore both be caught by the has_value() check.
  auto pending = std::make_shared<std::optional<ChannelError::Kind>>();
  // Sent but not yet delivered when the embedding goes down.
  [](QCoro::Task<EncodableValue> call, std::shared_ptr<std::optional<ChannelError::Kind>> out) -> QCoro::Task<void> {
    try {
      co_await std::move(call);
    } catch (const ChannelError& error) {
      *out = error.kind();
    }
  }(channel.invoke("echo"), pending);
  // No wait follows, so the pending call has to be settled by the time shutdown returns.
  host_->shutdown();
  EXPECT_EQ(fakePluginRecord().destroyed.load(), 1);
  ASSERT_TRUE(pending->has_value());
  EXPECT_EQ(**pending, ChannelError::Kind::noHandler);
  // The host may still be used after shutdown: a call is answered with an error and does not hang
  // or throw.
  ChannelOutcome after = host_->invoke("test/work", "echo");
  ASSERT_TRUE(after.error.has_value());
  EXPECT_EQ(after.error->kind(), ChannelError::Kind::noHandler);
  host_->shutdown();  // twice is harmless
  EXPECT_EQ(fakePluginRecord().destroyed.load(), 1);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(EmbeddingAppChannel, TextOfDecodesUtf8LenientlyAndRoundTrips) {
  // The byte FF can't occur in UTF-8, so it turns into one replacement character and the text
  // before it is kept.
  EXPECT_EQ(textOf(std::string("ok \xFF")), QString::fromUtf16(u"ok \uFFFD"));
  EXPECT_EQ(textOf(std::string("\xE4\xB8\xAD")), QString::fromUtf16(u"\u4E2D"));
  // A value that is not a string gives empty text; the number is not converted to "5".
  EXPECT_EQ(textOf(EncodableValue(5)), QString());
  EXPECT_EQ(encodableText(QString::fromUtf16(u"\u4E2D")), EncodableValue(std::string("\xE4\xB8\xAD")));
  const ChannelError error = ChannelError::error("invalid_args", "");
  // The form is code, comma, space, message. An empty message leaves the comma and the space in
  // place, and what() returns the same text.
  EXPECT_EQ(error.text(), "ChannelError(invalid_args, )");
  EXPECT_STREQ(error.what(), "ChannelError(invalid_args, )");
}

}  // namespace
}  // namespace platform
