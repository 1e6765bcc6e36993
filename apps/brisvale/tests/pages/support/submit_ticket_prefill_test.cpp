// The ticket prefill built from the running application's providers.

#include "pages/support/submit_ticket_prefill.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/async/wait_for.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "providers/selected_node_provider.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

// Runs the prefill builder without any page: a bare container supplies the device id and the
// selected node, and a package source either answers with a fixed version or fails. `waitForTask`
// drives the builder to its end, so the results can be checked in ordinary test code. Both runs
// share one container, and only the package source differs between them.
class FixedPackage final : public PackageInfoSource {
 public:
  explicit FixedPackage(bool fails) : fails_(fails) {}
  QCoro::Task<PackageInfo> read() override {
    // Thrown inside the coroutine, so the builder meets the failure when it awaits the task, as it
    // would with a real asynchronous read.
    if (fails_) throw std::runtime_error("no package information");
    co_return PackageInfo{QStringLiteral("brisvale"), QStringLiteral("windows-poc-full-20260626"),
                          QStringLiteral("2026062601")};
  }

 private:
  bool fails_;
};

TEST(SubmitTicketPrefillBuilderTest, ReadsTheSelectionTheDeviceAndThePackageVersion) {
  platform::ProviderContainer container;
  container.overrideWithValue(currentDeviceIdProvider, QStringLiteral("device-7"));
  NodeInfo node;
  node.id = QStringLiteral("jp-01");
  // The builder must find the line in the node's raw JSON, as the node gets no other line value
  // here.
  node.raw = platform::Json{{"line_id", "jp-tokyo"}};
  container.notifier(selectedNodeProvider).setNode(node, std::nullopt, false);

  FixedPackage package(false);
  const SubmitTicketPrefill prefill = platform::waitForTask(buildSubmitTicketPrefill(container, package));
  EXPECT_EQ(prefill.nodeId, QStringLiteral("jp-01"));
  EXPECT_EQ(prefill.lineId, QStringLiteral("jp-tokyo"));
  EXPECT_EQ(prefill.deviceId, QStringLiteral("device-7"));
  EXPECT_EQ(prefill.appVersion, QStringLiteral("windows-poc-full-20260626"));
  // A fresh connection state has no error.
  EXPECT_EQ(prefill.subject, QStringLiteral("连接异常反馈"));

  // A version that cannot be read is empty; the prefill is still built.
  FixedPackage failing(true);
  EXPECT_EQ(platform::waitForTask(buildSubmitTicketPrefill(container, failing)).appVersion, QString());
}

}  // namespace
}  // namespace brisvale
