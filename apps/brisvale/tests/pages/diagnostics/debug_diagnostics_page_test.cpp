// The technical details screen in the real root: the text before and after the cached profile
// is read (from the real recent-profile store), a new read on every change of the state or the
// selection, a read overtaken by a newer one, and a screen closed while a read runs.

#include "pages/diagnostics/debug_diagnostics_page.h"

#include <gtest/gtest.h>

#include <deque>

#include "completer.h"
#include "screen_harness.h"
#include "services/recent_profile_cache.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/selectable_text_block.h"

namespace brisvale {
namespace {

using platform::Json;
using testing::Completer;
using testing::ScreenHarness;

// The connection state and the selection as the test sets them.
const platform::StateProvider<VpnUiState> testState{QStringLiteral("testState"),
                                                    [](platform::Ref&) { return VpnUiState::initial(); }};
const platform::StateProvider<std::optional<NodeInfo>> testSelection{
    QStringLiteral("testSelection"), [](platform::Ref&) { return std::optional<NodeInfo>(); }};

NodeInfo node(const char* id) {
  NodeInfo n;
  n.id = QString::fromLatin1(id);
  return n;
}

// Has to run before the harness starts, so that the page never sees the real providers. Both tests
// in this file follow that order.
void overrideInputs(platform::ProviderContainer& c) {
  // watch() ties the overridden provider to the test's own, so a setState() on testState reaches
  // the page like a real change of the connection.
  c.overrideWith(diagnosticsConnectionStateProvider, [](platform::Ref& ref) { return ref.watch(testState); });
  c.overrideWith(diagnosticsSelectedNodeProvider, [](platform::Ref& ref) { return ref.watch(testSelection); });
  c.overrideWithValue(diagnosticsDeviceFactsProvider, DeviceFacts{QStringLiteral("prod-windows-42"), std::nullopt});
}

// Looks the block up by key at each call, so the text is the one on screen at that moment.
QString textOf(QWidget& page) {
  return testing::findByKey<SelectableTextBlock>(page, u"debugDiagnostics.text")->text();
}

TEST(DebugDiagnosticsPageTest, ShowsTheStoredProfileOnceReadWithItsSecretsMasked) {
  ScreenHarness::Options options;
  // The profile is seeded as JSON text under the store's own key. The reader is not overridden in
  // this test, so reading and parsing run through the real cache.
  options.preferences = Json{{RecentProfileCache::kStorageKey,
                              R"({"node_id":"hk-01","server_public_key":"AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd=",)"
                              R"("auth_token":"leftover","fetched_at":"2026-06-26T07:59:00Z"})"}};
  ScreenHarness screen(options);
  overrideInputs(screen.container());
  screen.start();
  auto* page = new DebugDiagnosticsPage(screen.container());
  screen.push(page);
  EXPECT_TRUE(textOf(*page).startsWith(QStringLiteral("device_id: prod-windows-42\ndevice_name: -\n")));
  // The first-8 line above the profile is taken from the same cached key. The public key itself is
  // shown in full, while auth_token is masked because of its name.
  EXPECT_TRUE(textOf(*page).endsWith(
      QStringLiteral("server_public_key (first 8): AbCdEfGh\n--- cached profile ---\nnode_id: hk-01\n"
                     "server_public_key: AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcd=\nauth_token: ***\nfetched_at: "
                     "2026-06-26T07:59:00Z")))
      << textOf(*page).toStdString();
  EXPECT_TRUE(textOf(*page).contains(QStringLiteral("\nphase: idle\n")));
}

// Replaces the profile reader by one whose reads stay open until the test completes them, so that
// their order of completion can be chosen freely.
class DebugDiagnosticsReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    overrideInputs(screen_.container());
    // Each call adds a completer and returns its task, so the size of reads_ is the number of
    // reads started and the index is their order.
    screen_.container().overrideWithValue(cachedProfileReaderProvider, CachedProfileReader([this] {
                                            reads_.emplace_back();
                                            return reads_.back().task();
                                          }));
    screen_.start();
    page_ = new DebugDiagnosticsPage(screen_.container());
    screen_.push(page_);
  }

  // A deque keeps references to its elements valid when it grows at the end. Declared before
  // screen_, it is destroyed after it, so the reader still has its list while the screen is torn
  // down.
  std::deque<Completer<std::optional<Json>>> reads_;
  ScreenHarness screen_;
  DebugDiagnosticsPage* page_ = nullptr;
};

TEST_F(DebugDiagnosticsReadsTest, EveryChangeReadsAgainAndTheNewestReadWins) {
  ASSERT_EQ(reads_.size(), 1u) << "one read for the first build";
  // Before it completes: no profile lines, a dash for the key.
  EXPECT_TRUE(textOf(*page_).endsWith(QStringLiteral("server_public_key (first 8): -\n--- cached profile ---")));
  reads_[0].complete(Json{{"node_id", "first"}});
  screen_.settle();
  EXPECT_TRUE(textOf(*page_).endsWith(QStringLiteral("node_id: first")));

  // The screen settles after each change so that the two are not seen as one; together with the
  // first build that makes three reads.
  screen_.container().notifier(testSelection).setState(node("hk-02"));
  screen_.settle();
  screen_.container().notifier(testState).setState(
      VpnUiState::initial().copyWith({.phase = VpnConnectionPhase::connecting}));
  screen_.settle();
  ASSERT_EQ(reads_.size(), 3u);
  // The new selection and phase appear at once, since they do not wait for the profile to be read.
  EXPECT_TRUE(textOf(*page_).contains(QStringLiteral("selected node_id: hk-02\nphase: connecting")));
  EXPECT_TRUE(textOf(*page_).endsWith(QStringLiteral("node_id: first"))) << "the last read's lines stay meanwhile";

  reads_[2].complete(Json{{"node_id", "newest"}});
  screen_.settle();
  // Read 1 was started before read 2 but ends after it. Its result must be dropped, or an older
  // profile would replace the newer one.
  reads_[1].complete(Json{{"node_id", "overtaken"}});
  screen_.settle();
  EXPECT_TRUE(textOf(*page_).endsWith(QStringLiteral("node_id: newest")));

  screen_.container().notifier(testState).setState(VpnUiState::initial());
  screen_.settle();
  // Going back to the initial state has started one more read, which is the last in the deque. An
  // empty result removes the old profile lines instead of keeping them.
  reads_.back().complete(std::nullopt);
  screen_.settle();
  EXPECT_TRUE(textOf(*page_).endsWith(QStringLiteral("--- cached profile ---"))) << "no profile any more";
}

TEST_F(DebugDiagnosticsReadsTest, AReadThatEndsAfterTheScreenClosedChangesNothing) {
  // The read from the first build is still open when the page closes. page_ is not used after this
  // point.
  screen_.navigator().pop();
  screen_.settle();
  // Completing the read resumes whatever still waits for it, which must not touch the closed page.
  // The test passes by getting through this without a crash and with the home page still in place.
  reads_.back().complete(Json{{"node_id", "late"}});
  screen_.settle();
  EXPECT_EQ(screen_.navigator().depth(), 1);
}

}  // namespace
}  // namespace brisvale
