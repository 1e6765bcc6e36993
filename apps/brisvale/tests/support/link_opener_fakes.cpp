/*
 * Makes link openers that record each address and answer as the test chose, and swaps the
 * process-wide opener for a scope.
 */
#include "link_opener_fakes.h"

namespace brisvale::testing {

LinkOpener FakeLinkOpener::opener() {
  // The answer is read through `this` at call time, so the fake must outlive its openers.
  return [this, calls = calls_, held = held_](QUrl url) -> QCoro::Task<bool> {
    calls->append(url);
    switch (answer_) {
      case Answer::opened:
        co_return true;
      case Answer::refused:
        co_return false;
      case Answer::fails:
        throw std::runtime_error("the system could not open the address");
      case Answer::held: {
        QCoro::Task<bool> waiting = held->task();
        const bool opened = co_await std::move(waiting);
        co_return opened;
      }
    }
    co_return false;
  };
}

ScopedLinkOpener::ScopedLinkOpener(LinkOpener opener) : previous_(legalUrlOpener()) {
  legalUrlOpener() = std::move(opener);
}

ScopedLinkOpener::~ScopedLinkOpener() { legalUrlOpener() = std::move(previous_); }

}  // namespace brisvale::testing
