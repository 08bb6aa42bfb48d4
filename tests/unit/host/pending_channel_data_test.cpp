/*
 * Checks the store that keeps channel messages until their web view takes them. Parking counts the
 * bytes against the owning web view's limit and refuses what would exceed it; taking, dropping,
 * forgetting and replacing must each give the room back, so that count and entries stay in step.
 */
#include "host/pending_channel_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine {
namespace {

PendingChannelMessage message(const std::string& webview, std::size_t size) {
  return {webview, std::vector<std::uint8_t>(size, 1)};
}

TEST(PendingChannelData, AWebViewsWaitingBytesStayWithinTheLimit) {
  PendingChannelData data;
  constexpr std::size_t kLimit = 100;
  EXPECT_TRUE(data.park(1, message("a", 60), kLimit));
  // 60 + 40 meets the limit of 100 exactly, which is allowed. One byte more is refused, and so is
  // a single message of 101 bytes for a web view with nothing waiting.
  EXPECT_TRUE(data.park(2, message("a", 40), kLimit));
  EXPECT_FALSE(data.park(3, message("a", 1), kLimit));
  EXPECT_FALSE(data.park(4, message("b", kLimit + 1), kLimit));
  // Another web view has a limit of its own.
  EXPECT_TRUE(data.park(5, {"b", std::string(kLimit, 'x')}, kLimit));
  EXPECT_EQ(data.waitingBytes("a"), 100u);
  EXPECT_EQ(data.size(), 3u);

  // What is fetched or dropped makes room again.
  ASSERT_TRUE(data.take(1, "a"));
  EXPECT_EQ(data.waitingBytes("a"), 40u);
  EXPECT_TRUE(data.park(3, message("a", 60), kLimit));
  data.drop(2);
  EXPECT_EQ(data.waitingBytes("a"), 60u);
}

TEST(PendingChannelData, OnlyTheOwnerTakesAndForgettingAWebViewReleasesAllOfIt) {
  PendingChannelData data;
  ASSERT_TRUE(data.park(1, message("a", 10), 100));
  ASSERT_TRUE(data.park(2, message("a", 10), 100));
  ASSERT_TRUE(data.park(3, message("b", 10), 100));
  // A refused take changes nothing: the entry stays with its owner and still counts, hence 20
  // bytes below.
  EXPECT_FALSE(data.take(1, "b"));
  EXPECT_EQ(data.waitingBytes("a"), 20u);

  data.forget("a");
  EXPECT_EQ(data.waitingBytes("a"), 0u);
  EXPECT_FALSE(data.take(1, "a"));
  EXPECT_EQ(data.size(), 1u);
  EXPECT_TRUE(data.take(3, "b"));
  EXPECT_EQ(data.size(), 0u);
}

TEST(PendingChannelData, AReusedIdentifierReplacesTheOldEntryAndItsCount) {
  PendingChannelData data;
  ASSERT_TRUE(data.park(7, message("a", 80), 100));
  // The entry is replaced although the owner differs: 80 bytes leave the count of "a" and 30 are
  // added to that of "b".
  ASSERT_TRUE(data.park(7, message("b", 30), 100));
  EXPECT_EQ(data.waitingBytes("a"), 0u);
  EXPECT_EQ(data.waitingBytes("b"), 30u);
  EXPECT_FALSE(data.take(7, "a"));
  EXPECT_TRUE(data.take(7, "b"));
}

}  // namespace
}  // namespace tesvine
