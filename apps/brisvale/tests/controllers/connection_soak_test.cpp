// The fault soak of the connection engine (connection_soak.h). Without settings it runs a fixed
// list of seeds, a few steps each (the short run of CI). scripts/soak runs long ones through
// the environment:
//   BRISVALE_SOAK_SEEDS    seeds, "7", "1,5,9" or a range "100-199"
//   BRISVALE_SOAK_STEPS    steps per seed
//   BRISVALE_SOAK_SECONDS  the run stops after the step under way once this time has passed
// Every step is printed with its seed; a failed one is rerun with BRISVALE_SOAK_SEEDS=<seed>.

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <vector>

#include "connection_soak.h"

namespace brisvale::testing {
namespace {

// The short run: seeds and steps fixed, so CI replays the same sequence every time.
const std::vector<quint32> kCiSeeds = {11, 23, 37, 41};
constexpr int kCiSteps = 12;

std::vector<quint32> seedsFrom(const QByteArray& text) {
  std::vector<quint32> seeds;
  for (const QByteArray& part : text.split(',')) {
    const QList<QByteArray> range = part.trimmed().split('-');
    bool ok = false;
    const quint32 first = range.value(0).toUInt(&ok);
    if (!ok) continue;
    const quint32 last = range.size() == 2 ? range.value(1).toUInt(&ok) : first;
    for (quint32 seed = first; ok && seed <= last; ++seed) seeds.push_back(seed);
  }
  return seeds;
}

TEST(ConnectionSoak, StepsOfEverySeedPassTheirChecks) {
  std::vector<quint32> seeds = kCiSeeds;
  int steps = kCiSteps;
  auto limit = std::chrono::seconds(50);
  if (qEnvironmentVariableIsSet("BRISVALE_SOAK_SEEDS")) seeds = seedsFrom(qgetenv("BRISVALE_SOAK_SEEDS"));
  if (qEnvironmentVariableIsSet("BRISVALE_SOAK_STEPS")) steps = qEnvironmentVariableIntValue("BRISVALE_SOAK_STEPS");
  if (qEnvironmentVariableIsSet("BRISVALE_SOAK_SECONDS")) {
    limit = std::chrono::seconds(qEnvironmentVariableIntValue("BRISVALE_SOAK_SECONDS"));
  }
  ASSERT_FALSE(seeds.empty());
  ASSERT_GT(steps, 0);

  const SoakPaths paths{QStringLiteral(TARNWICK_PLUGIN_LIBRARY), QStringLiteral(DEVSTACK_SC_EXE),
                        QStringLiteral(DEVSTACK_SIM_EXE)};
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + limit;
  int total = 0;
  int seedsRun = 0;
  for (quint32 seed : seeds) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::printf("soak seed=%u steps=%d\n", seed, steps);
    const SoakRunResult result = runSoak(paths, seed, steps, deadline);
    for (const QString& line : result.log) std::printf("  %s\n", qPrintable(line));
    std::fflush(stdout);
    total += result.steps;
    ++seedsRun;
    ASSERT_FALSE(result.failure.has_value())
        << result.failure->toStdString() << "\nrerun with BRISVALE_SOAK_SEEDS=" << seed
        << " BRISVALE_SOAK_STEPS=" << steps;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak done: %d steps over %d seeds in %.1f s\n", total, seedsRun, seconds);
}

}  // namespace
}  // namespace brisvale::testing
