// A screen's loads over answers the test holds: the newest load wins, a stale value or error is
// dropped, a closed screen or a destroyed loader takes no result, a failure keeps the value.

#include "widgets/page_loader.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "completer.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using testing::Completer;

// One thing the test does: start a load (its fetch held, or throwing at once), answer or fail
// the load started `index`-th, close the screen, destroy the loader.
struct Op {
  enum Kind { start, startThrowing, answer, fail, closeScreen, dropLoader } kind;
  int index = 0;
  int value = 0;
};

struct LoaderCase {
  const char* name;
  std::vector<Op> ops;
  int changes;  // how many times the loader said its state changed
  // The last state it said it had.
  bool loading;
  int value;
  std::optional<QString> errorText;
};
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

class PageLoaderTest : public ::testing::TestWithParam<LoaderCase> {
 protected:
  void run(const std::vector<Op>& ops) {
    for (const Op& op : ops) {
      switch (op.kind) {
        case Op::start: {
          Completer<int> answer;
          held.push_back(answer);
          platform::spawn(loader->load([answer] { return answer.task(); }), "test load");
          break;
        }
        case Op::startThrowing:
          held.emplace_back();
          platform::spawn(loader->load([]() -> QCoro::Task<int> { throw std::runtime_error("no request"); }),
                          "test load");
          break;
        case Op::answer:
          held.at(op.index).complete(op.value);
          break;
        case Op::fail:
          held.at(op.index).fail(std::runtime_error("boom"));
          break;
        case Op::closeScreen:
          screen.reset();
          break;
        case Op::dropLoader:
          loader.reset();
          break;
      }
      scheduler.runPending();
    }
    // End every wait still open, so that no coroutine stays suspended.
    for (Completer<int>& answer : held) answer.complete(0);
    scheduler.runPending();
  }

  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler useScheduler{scheduler};
  std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
  std::vector<PageLoadState<int>> seen;
  std::unique_ptr<PageLoader<int>> loader = std::make_unique<PageLoader<int>>(
      screen.get(),
      [](const std::exception_ptr& failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& error) {
          return QStringLiteral("failed: %1").arg(QString::fromUtf8(error.what()));
        }
      },
      [this] { seen.push_back(loader->state()); });
  std::vector<Completer<int>> held;
};

TEST_P(PageLoaderTest, KeepsOnlyTheResultThatCounts) {
  const LoaderCase& c = GetParam();
  run(c.ops);
  ASSERT_EQ(static_cast<int>(seen.size()), c.changes);
  const PageLoadState<int>& last = seen.back();
  EXPECT_EQ(last.loading, c.loading);
  EXPECT_EQ(last.value, c.value);
  EXPECT_EQ(last.errorText, c.errorText);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, PageLoaderTest,
    ::testing::Values(
        LoaderCase{"Answered", {{Op::start}, {Op::answer, 0, 7}}, 2, false, 7, std::nullopt},
        LoaderCase{"NewestWinsOverALaterStaleAnswer",
                   {{Op::start}, {Op::start}, {Op::answer, 1, 2}, {Op::answer, 0, 1}},
                   3,
                   false,
                   2,
                   std::nullopt},
        LoaderCase{"StaleErrorDropped",
                   {{Op::start}, {Op::start}, {Op::fail, 0}, {Op::answer, 1, 5}},
                   3,
                   false,
                   5,
                   std::nullopt},
        LoaderCase{"FailureKeepsTheValue",
                   {{Op::start}, {Op::answer, 0, 7}, {Op::start}, {Op::fail, 1}},
                   4,
                   false,
                   7,
                   QStringLiteral("failed: boom")},
        LoaderCase{"ReloadClearsTheError",
                   {{Op::start}, {Op::fail, 0}, {Op::start}, {Op::answer, 1, 3}},
                   4,
                   false,
                   3,
                   std::nullopt},
        LoaderCase{"FetchThrowingAtOnce", {{Op::startThrowing}}, 2, false, 0, QStringLiteral("failed: no request")},
        LoaderCase{"ScreenClosedDropsTheAnswer",
                   {{Op::start}, {Op::closeScreen}, {Op::answer, 0, 7}},
                   1,
                   true,
                   0,
                   std::nullopt},
        LoaderCase{
            "LoaderGoneDropsTheAnswer", {{Op::start}, {Op::dropLoader}, {Op::answer, 0, 7}}, 1, true, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisvale
