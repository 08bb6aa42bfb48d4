/*
 * Checks how a guarded value reacts to exceptions: one that unwinds through a holder breaks the
 * lock, and later attempts to take it throw BrokenLockError, from other threads too. An exception
 * caught while the holder lives, or one already in flight when the lock was taken, leaves the
 * value usable.
 */
#include "host/guarded.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace tesvine {
namespace {

TEST(Guarded, AFailureWhileHeldBreaksTheLockForEveryLaterHolder) {
  Guarded<std::vector<int>> values;
  values.lock()->push_back(1);

  EXPECT_THROW(
      {
        auto held = values.lock();
        held->push_back(2);
        throw std::runtime_error("half-way");
      },
      std::runtime_error);

  EXPECT_TRUE(values.broken());
  EXPECT_THROW(values.lock(), BrokenLockError);
  EXPECT_THROW(values.with([](std::vector<int>& v) { return v.size(); }), BrokenLockError);
  // Still broken from another thread.
  bool threw = false;
  std::thread other([&] {
    try {
      // The error has to be caught inside the thread, since an exception leaving a thread function
      // ends the process.
      values.lock();
    } catch (const BrokenLockError&) {
      threw = true;
    }
  });
  other.join();
  EXPECT_TRUE(threw);
}

TEST(Guarded, AFailureInsideWithBreaksTheLock) {
  Guarded<int> value(1);
  EXPECT_THROW(value.with([](int&) -> int { throw std::logic_error("no"); }), std::logic_error);
  EXPECT_THROW(value.lock(), BrokenLockError);
}

TEST(Guarded, FailuresThatDoNotEscapeTheHolderLeaveItWhole) {
  Guarded<int> value(0);
  {
    auto held = value.lock();
    try {
      throw std::runtime_error("handled inside");
    } catch (const std::runtime_error&) {
      *held = 5;
    }
  }
  // Taking the lock while another failure unwinds past (not through) the holder.
  try {
    // The destructor runs while "outer" unwinds, so an exception is in flight both when the lock
    // is taken and when it is given back. Breaking the lock merely because something is unwinding
    // would fail here. The value goes from 5 to 6.
    struct TakesTheLockDuringUnwinding {
      Guarded<int>& value;
      ~TakesTheLockDuringUnwinding() { *value.lock() += 1; }
    } probe{value};
    throw std::runtime_error("outer");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(value.broken());
  EXPECT_EQ(*value.lock(), 6);
}

TEST(Guarded, HoldersExcludeEachOther) {
  Guarded<long> counter(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        // One holder spans the read and the write, so no increment is lost: 4 threads times 10000
        // rounds give 40000.
        auto held = counter.lock();
        *held = *held + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(*counter.lock(), 40000);
}

}  // namespace
}  // namespace tesvine
