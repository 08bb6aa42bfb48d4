// The frames of the direct-call socket on their own: the limits a reader holds a peer to, a
// frame's bytes received into the place given for them, and bytes written from where they
// are, in order with the frames around them.

#include "platform/gtk/direct_call/direct_call_frames.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tesvine::platform::gtk::testing {
namespace {

using direct_call::Frame;
using direct_call::frameHeader;
using direct_call::FrameReader;
using direct_call::FrameWriter;
using direct_call::wholeFrame;

std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>((i * 131 + (i >> 9) * 7 + seed) & 0xff);
  }
  return bytes;
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(DirectCallFramesTest, AFrameOverTheLimitBreaksTheStreamAndNothingIsHeldAfter) {
  constexpr std::size_t kMax = 100;
  struct Case {
    const char* what;
    std::size_t text;
    std::size_t bytes;
    bool taken;
  };
  const Case cases[] = {
      {"text and bytes at the limit", 60, 40, true},
      {"bytes alone at the limit", 0, kMax, true},
      {"text alone at the limit", kMax, 0, true},
      {"one byte over, in the bytes", 60, 41, false},
      {"one byte over, in the text", kMax + 1, 0, false},
      // The two lengths must not wrap around when added.
      {"bytes that wrap the sum", kMax, 0xffffffffu, false},
      {"text that wraps the sum", 0xffffffffu, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameReader reader(kMax);
    std::string frame = frameHeader(9, c.text, c.bytes);
    if (c.taken) frame += std::string(c.text, 't') + std::string(c.bytes, 'b');
    reader.feed(frame.data(), frame.size());
    auto got = reader.next();
    EXPECT_EQ(got.has_value(), c.taken);
    EXPECT_EQ(reader.broken(), !c.taken);
    if (got) {
      EXPECT_EQ(got->id, 9u);
      EXPECT_EQ(got->text, std::string(c.text, 't'));
      EXPECT_EQ(asText(got->bytes), std::string(c.bytes, 'b'));
    }
    if (!c.taken) {
      // A broken stream takes and hands out nothing more, also not a good frame.
      const std::string good = wholeFrame(1, "x", "");
      reader.feed(good.data(), good.size());
      EXPECT_FALSE(reader.next());
      EXPECT_TRUE(reader.bytesWanted().empty());
    }
  }
}

// Each frame fed in pieces of every size from one byte up: the bytes land in the place given
// for them, whole, and the frame itself holds none; frames without bytes ask for no place.
TEST(DirectCallFramesTest, BytesArriveInTheirPlaceWhateverPiecesTheyComeIn) {
  const std::vector<std::uint8_t> first = pattern(1000, 1);
  const std::vector<std::uint8_t> third = pattern(1, 3);
  const std::string stream = wholeFrame(1, "one", asText(first)) + wholeFrame(2, "two", "") +
                             wholeFrame(3, "", asText(third)) + wholeFrame(4, "four", "");
  for (std::size_t piece :
       {std::size_t{1}, std::size_t{5}, std::size_t{13}, std::size_t{999}, stream.size()}) {
    SCOPED_TRACE(piece);
    std::vector<std::vector<std::uint8_t>> places;
    std::vector<std::pair<std::uint32_t, std::size_t>> asked;
    places.reserve(8);
    FrameReader reader(4096, [&](const Frame& head, std::size_t length) {
      EXPECT_EQ(head.text, head.id == 1 ? "one" : "");
      asked.emplace_back(head.id, length);
      places.emplace_back(length, 0);
      return places.back().data();
    });
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
      while (auto frame = reader.next()) frames.push_back(std::move(*frame));
    }
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].text, "one");
    EXPECT_EQ(frames[1].text, "two");
    EXPECT_EQ(frames[3].text, "four");
    for (const Frame& frame : frames) EXPECT_TRUE(frame.bytes.empty());
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::size_t>>{{1, 1000}, {3, 1}}));
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], first);
    EXPECT_EQ(places[1], third);
  }
}

// Once the text is in, the rest of the bytes are asked for where they go, and the stream
// is read straight into it; without a place the frame's own bytes are that place.
TEST(DirectCallFramesTest, TheRestOfAFramesBytesIsReadStraightIntoTheirPlace) {
  const std::vector<std::uint8_t> bytes = pattern(50000, 5);
  const std::string frame = wholeFrame(7, "text", asText(bytes)) + wholeFrame(8, "next", "");
  FrameReader reader(1 << 20);
  const std::size_t first = direct_call::kFrameHeaderBytes + 4 + 100;
  reader.feed(frame.data(), first);
  EXPECT_FALSE(reader.next());
  auto wanted = reader.bytesWanted();
  ASSERT_EQ(wanted.size(), bytes.size() - 100);
  std::memcpy(wanted.data(), bytes.data() + 100, 30000);
  reader.received(30000);
  EXPECT_FALSE(reader.next());
  wanted = reader.bytesWanted();
  ASSERT_EQ(wanted.size(), bytes.size() - 30100);
  std::memcpy(wanted.data(), bytes.data() + 30100, wanted.size());
  reader.received(wanted.size());
  EXPECT_TRUE(reader.bytesWanted().empty());
  auto got = reader.next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->id, 7u);
  EXPECT_EQ(got->text, "text");
  EXPECT_EQ(got->bytes, bytes);
  // What follows the bytes comes through the reader's buffer again.
  const std::size_t rest = first + bytes.size() - 100;
  reader.feed(frame.data() + rest, frame.size() - rest);
  got = reader.next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "next");
}

// Large bytes written from their own storage and small frames between them reach the peer
// in order and whole, through a socket that takes far less at once than they hold.
TEST(DirectCallFramesTest, BytesWrittenFromWhereTheyAreArriveInOrderAcrossASlowPeer) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
  const std::vector<std::size_t> sizes = {
      0, 1, std::size_t{16} * 1024 - 1, std::size_t{16} * 1024, 3 << 20, 5, 1 << 20};
  std::vector<std::vector<std::uint8_t>> sent;
  std::size_t total = 0;
  FrameWriter writer;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    sent.push_back(pattern(sizes[i], static_cast<unsigned>(i)));
    const std::string text = "frame " + std::to_string(i);
    writer.push(frameHeader(static_cast<std::uint32_t>(i), text.size(), sizes[i]) + text,
                sent.back());
    total += direct_call::kFrameHeaderBytes + text.size() + sizes[i];
  }
  EXPECT_EQ(writer.queued(), total);

  std::vector<Frame> frames;
  std::thread peer([&] {
    FrameReader reader(8 << 20);
    while (frames.size() < sizes.size()) {
      pollfd ready{ends[1], POLLIN, 0};
      ASSERT_GT(poll(&ready, 1, 10000), 0);
      const auto read =
          direct_call::readFrames(ends[1], reader, std::size_t{64} * 1024, [&](Frame& frame) {
            frames.push_back(std::move(frame));
            return true;
          });
      ASSERT_NE(read, direct_call::ReadOutcome::Ended);
    }
  });
  while (!writer.empty()) {
    ASSERT_TRUE(writer.writeTo(ends[0]));
    pollfd ready{ends[0], POLLOUT, 0};
    if (!writer.empty()) {
      ASSERT_GT(poll(&ready, 1, 10000), 0);
    }
  }
  peer.join();
  EXPECT_EQ(writer.queued(), 0u);
  ASSERT_EQ(frames.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].id, i);
    EXPECT_EQ(frames[i].text, "frame " + std::to_string(i));
    EXPECT_EQ(frames[i].bytes, sent[i]);
  }
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
