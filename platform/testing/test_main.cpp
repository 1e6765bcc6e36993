#include <gtest/gtest.h>
#include <QApplication>

namespace {

// Once a test's fixture is gone, runs what it left queued (posted resumes, zero-time timers,
// deferred deletes), as the application's event loop would: coroutines that the test's objects
// completed on their way out end there and free their frames, instead of being left suspended
// when the process exits.
class RunQueuedWorkAfterEachTest final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunQueuedWorkAfterEachTest);
  return RUN_ALL_TESTS();
}
