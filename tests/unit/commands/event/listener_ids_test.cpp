/*
 * Checks that the counter hands out consecutive 32-bit identifiers, goes back to 0 after the
 * largest one, and stays exact when several threads take from the same counter at once.
 */
#include "commands/event/listener_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace tesvine::commands::event {
namespace {

TEST(ListenerIds, CountFromZeroAndWrapAround) {
  ListenerIdCounter counter;
  EXPECT_EQ(counter.take(), 0u);
  EXPECT_EQ(counter.take(), 1u);
  EXPECT_EQ(counter.take(), 2u);

  ListenerIdCounter nearEnd(UINT32_MAX - 1);
  EXPECT_EQ(nearEnd.take(), UINT32_MAX - 1);
  EXPECT_EQ(nearEnd.take(), UINT32_MAX);
  EXPECT_EQ(nearEnd.take(), 0u);
}

TEST(ListenerIds, ThreadsTakingAtOnceNeverShareAnIdentifier) {
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kEach = 20000;
  ListenerIdCounter counter;
  std::vector<std::vector<std::uint32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (auto& ids : taken) {
    // Each thread appends to its own vector, so the counter is the one object they all change.
    threads.emplace_back([&counter, &ids] {
      for (std::size_t i = 0; i < kEach; ++i) ids.push_back(counter.take());
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<std::uint32_t> all;
  for (const auto& ids : taken) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), kThreads * kEach);
  // Once sorted, the 4 * 20000 numbers must be exactly 0 to 79999: a duplicate or a gap would push
  // a value off its index.
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i);
}

}  // namespace
}  // namespace tesvine::commands::event
