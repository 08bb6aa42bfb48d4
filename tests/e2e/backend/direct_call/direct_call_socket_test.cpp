// The shell's end of the direct-call socket, against a web-process module played by the test:
// calls that arrive in pieces, replies with and without bytes, calls left unanswered, large
// replies that the peer takes slowly, peers that break the framing or go away, and peers that
// flood the socket: held back while their replies or calls pile up, and read a budget at a
// time so that the rest of the main loop runs in between.

#include "platform/gtk/direct_call/direct_call_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend_fixture.h"
#include "platform/gtk/direct_call/direct_call_frames.h"
#include "platform/gtk/direct_call/page_push_wire.h"

namespace tesvine::platform::gtk::testing {
namespace {

using direct_call::Frame;
using direct_call::frameHeader;
using direct_call::FrameReader;

class DirectCallSocketTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    newPair();
  }
  void TearDown() override { closePeer(); }

  // A fresh pair of ends: the shell's, which the next open() takes, and the peer's.
  void newPair() {
    closePeer();
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
    shellEnd_ = ends[0];
    peer_ = ends[1];
  }
  void closePeer() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
  }

  GtkEventLoop& loop() { return static_cast<GtkEventLoop&>(platform_->eventLoop()); }

  std::shared_ptr<DirectCallSocket> open(std::size_t maxCallBytes,
                                         DirectCallSocket::CallHandler handler,
                                         DirectCallLimits limits = {}) {
    return DirectCallSocket::open(loop(), shellEnd_, maxCallBytes, std::move(handler), limits);
  }

  void send(const std::string& bytes) const {
    ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Sends each piece in a loop turn of its own, so the shell reads them one by one.
  void sendInTurns(std::vector<std::string> pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      g_timeout_add(static_cast<guint>(5 * (i + 1)), onPiece, new Turn{this, pieces[i]});
    }
  }

  // Every reply frame the peer has received so far, and whether the shell closed its end.
  std::vector<Frame> replies(bool* closed = nullptr) const {
    FrameReader reader(std::size_t{64} << 20);
    char chunk[64 * 1024];
    bool ended = false;
    for (;;) {
      const ssize_t got = recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got <= 0) {
        ended = got == 0;
        break;
      }
      reader.feed(chunk, static_cast<std::size_t>(got));
    }
    if (closed) *closed = ended;
    std::vector<Frame> frames;
    while (auto frame = reader.next()) frames.push_back(std::move(*frame));
    return frames;
  }

  // Ends the loop once `ready` holds, looking every few milliseconds.
  void exitWhen(std::function<bool()> ready) {
    exitCheck_ = std::move(ready);
    g_timeout_add(
        5,
        [](gpointer self) -> gboolean {
          auto* test = static_cast<DirectCallSocketTest*>(self);
          if (!test->exitCheck_()) return G_SOURCE_CONTINUE;
          test->exitLoop();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  int shellEnd_ = -1;
  int peer_ = -1;

 private:
  std::function<bool()> exitCheck_;

  struct Turn {
    DirectCallSocketTest* test;
    std::string piece;
  };
  static gboolean onPiece(gpointer data) {
    auto* turn = static_cast<Turn*>(data);
    turn->test->send(turn->piece);
    delete turn;
    return G_SOURCE_REMOVE;
  }
};

std::string callFrame(std::uint32_t id, const std::string& text, const std::string& bytes = "") {
  return frameHeader(id, text.size(), bytes.size()) + text + bytes;
}

TEST_F(DirectCallSocketTest, CallsArriveWholeWhateverPiecesTheyComeInAndEachIsAnsweredOnce) {
  const std::string stream = callFrame(7, "first") + callFrame(9, "with bytes") +
                             callFrame(11, "unanswered") +
                             callFrame(13, "raw", std::string("\x00\xFFz", 3));
  // Cut inside the first header, inside the first text, across the second header, and
  // inside the last text.
  std::vector<std::string> pieces = {stream.substr(0, 3), stream.substr(3, 7),
                                     stream.substr(10, 10), stream.substr(20, 17),
                                     stream.substr(37)};
  std::vector<std::string> calls;
  std::vector<std::optional<std::vector<std::uint8_t>>> bodies;
  auto socket =
      open(1024, [&](const char* text, std::size_t length,
                     std::optional<std::vector<std::uint8_t>> body, MessageReplier reply) {
        calls.emplace_back(text, length);
        bodies.push_back(std::move(body));
        if (calls.back() == "first") reply("answer");
        if (calls.back() == "with bytes") reply.withBytes("beside", {0, 1, 0x80, 0xFF});
        if (calls.back() == "raw") reply("took the bytes");
        // The third replier goes unanswered.
      });
  ASSERT_EQ(runLoop([&] {
              sendInTurns(pieces);
              exitWhen([&] { return calls.size() == 4; });
            }),
            0);

  EXPECT_EQ(calls, (std::vector<std::string>{"first", "with bytes", "unanswered", "raw"}));
  // Only the call that came with bytes has a raw payload.
  EXPECT_EQ(bodies, (std::vector<std::optional<std::vector<std::uint8_t>>>{
                        std::nullopt, std::nullopt, std::nullopt,
                        std::vector<std::uint8_t>{0x00, 0xFF, 'z'}}));
  const std::vector<Frame> frames = replies();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].id, 7u);
  EXPECT_EQ(frames[0].text, "answer");
  EXPECT_TRUE(frames[0].bytes.empty());
  EXPECT_EQ(frames[1].id, 9u);
  EXPECT_EQ(frames[1].text, "beside");
  EXPECT_EQ(frames[1].bytes, (std::vector<std::uint8_t>{0x00, 0x01, 0x80, 0xFF}));
  // An unanswered call gets an empty text, which the module takes as no answer.
  EXPECT_EQ(frames[2].id, 11u);
  EXPECT_EQ(frames[2].text, "");
  EXPECT_EQ(frames[3].id, 13u);
  EXPECT_EQ(frames[3].text, "took the bytes");
  EXPECT_TRUE(socket->isOpen());
}

TEST_F(DirectCallSocketTest, PeersThatBreakTheFramingOrGoAreCutOff) {
  struct Case {
    const char* name;
    std::string stream;
    bool peerCloses;
    std::vector<std::string> taken;  // calls handled before the stream broke
  };
  const std::vector<Case> cases = {
      {"a call over the limit",
       callFrame(1, "ok") + frameHeader(2, 60, 5) + std::string(65, 'x'),
       false,
       {"ok"}},
      {"a length no call can have", frameHeader(3, 0xFFFFFFFFu, 0), false, {}},
      {"a peer gone in the middle of a call",
       callFrame(4, "ok") + frameHeader(5, 10, 0) + "abc",
       true,
       {"ok"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A loop runs once: each case has a platform of its own.
    if (&test != &cases.front()) {
      SetUp();
    }
    std::vector<std::string> calls;
    std::vector<MessageReplier> kept;
    auto socket = open(64, [&](const char* text, std::size_t length,
                               std::optional<std::vector<std::uint8_t>>, MessageReplier reply) {
      calls.emplace_back(text, length);
      kept.push_back(std::move(reply));
    });
    ASSERT_EQ(runLoop([&] {
                send(test.stream);
                if (test.peerCloses) shutdown(peer_, SHUT_WR);
                exitWhen([&] { return !socket->isOpen(); });
              }),
              0);
    EXPECT_EQ(calls, test.taken);
    EXPECT_FALSE(socket->isOpen());
    // Answers to calls of a closed socket go nowhere, and the peer sees the socket end.
    for (MessageReplier& reply : kept) reply("late");
    bool closed = false;
    EXPECT_TRUE(replies(&closed).empty());
    EXPECT_TRUE(closed);
  }
}

TEST_F(DirectCallSocketTest, RepliesLargerThanTheSocketTakesAtOnceWaitForThePeer) {
  std::vector<std::uint8_t> bytes(8u << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::atomic<bool> done{false};
  std::string received;
  // Blocking reads for the peer thread, from its first read on.
  const int flags = fcntl(peer_, F_GETFL);
  fcntl(peer_, F_SETFL, flags & ~O_NONBLOCK);
  // The peer reads slowly, in small pieces, while the shell's loop runs.
  std::thread peer([&] {
    char chunk[16 * 1024];
    const std::size_t whole = 12 + 2 + bytes.size();
    while (received.size() < whole) {
      const ssize_t got = recv(peer_, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      received.append(chunk, static_cast<std::size_t>(got));
    }
    done = true;
  });
  auto socket = open(1024, [&](const char*, std::size_t, std::optional<std::vector<std::uint8_t>>,
                               MessageReplier reply) { reply.withBytes("ok", bytes); });
  ASSERT_EQ(runLoop([&] {
              send(callFrame(1, "big"));
              exitWhen([&] { return done.load(); });
            }),
            0);
  peer.join();
  FrameReader reader(std::size_t{64} << 20);
  reader.feed(received.data(), received.size());
  auto frame = reader.next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->id, 1u);
  EXPECT_EQ(frame->text, "ok");
  EXPECT_TRUE(frame->bytes == bytes);
  EXPECT_TRUE(socket->isOpen());
}

// Reads the peer's end until `count` reply frames have arrived or it ends (blocking reads).
std::vector<Frame> readReplies(int fd, std::size_t count) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FrameReader reader(std::size_t{64} << 20);
  std::vector<Frame> frames;
  char chunk[64 * 1024];
  while (frames.size() < count) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    reader.feed(chunk, static_cast<std::size_t>(got));
    while (auto frame = reader.next()) frames.push_back(std::move(*frame));
  }
  fcntl(fd, F_SETFL, flags);
  return frames;
}

TEST_F(DirectCallSocketTest, APeerIsHeldBackWhileItsRepliesPileUpAndGoesOnOnceItTakesThem) {
  struct Case {
    const char* name;
    DirectCallLimits limits;
    std::size_t replyBytes;  // of each answer
    bool answerAtOnce;       // else the calls stay unanswered until the peer is let go
    std::size_t heldAt;      // calls taken when the peer is held back
  };
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kCalls = 96;
  const std::vector<Case> cases = {
      // The shell's end of the socket takes a few hundred KiB before its writer holds any.
      {"replies the peer does not read", {.mostQueuedReplyBytes = 8 * kMiB}, kMiB, true, 8},
      {"calls still being answered", {.mostCallsInFlight = 10}, 16, false, 10},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (&test != &cases.front()) {
      SetUp();
    }
    std::vector<std::uint32_t> ids;
    std::vector<MessageReplier> kept;
    std::size_t mostQueuedAtACall = 0;
    bool letGo = false;
    const std::vector<std::uint8_t> answer(test.replyBytes, 0x5A);
    std::shared_ptr<DirectCallSocket> socket;
    socket = open(
        1024,
        [&](const char* text, std::size_t length, std::optional<std::vector<std::uint8_t>>,
            MessageReplier reply) {
          ids.push_back(static_cast<std::uint32_t>(std::stoul(std::string(text, length))));
          mostQueuedAtACall = std::max(mostQueuedAtACall, socket->queuedReplyBytes());
          if (test.answerAtOnce || letGo) {
            reply.withBytes("ok", answer);
          } else {
            kept.push_back(std::move(reply));
          }
        },
        test.limits);
    std::string flood;
    for (std::uint32_t id = 1; id <= kCalls; ++id) flood += callFrame(id, std::to_string(id));

    // Held back: the calls stop at the limit, although all of them are in the socket; then,
    // after some turns of the loop for the calls a missing limit would let through, let go:
    // the peer reads every reply, the kept calls are answered, and the rest follow.
    std::size_t heldCalls = 0;
    std::size_t heldQueue = 0;
    std::size_t heldInFlight = 0;
    gint64 heldSince = 0;
    std::vector<Frame> frames;
    std::thread peer;
    const int code = runLoop([&] {
      send(flood);
      exitWhen([&] {
        if (heldSince == 0) {
          if (ids.size() >= test.heldAt) heldSince = g_get_monotonic_time();
          return false;
        }
        if (!letGo) {
          if (g_get_monotonic_time() - heldSince < 100000) return false;
          heldCalls = ids.size();
          heldQueue = socket->queuedReplyBytes();
          heldInFlight = socket->callsInFlight();
          letGo = true;
          peer = std::thread([&] { frames = readReplies(peer_, kCalls); });
          for (MessageReplier& reply : kept) reply.withBytes("ok", answer);
          kept.clear();
          return false;
        }
        return ids.size() == kCalls && socket->queuedReplyBytes() == 0;
      });
    });
    // A peer still waiting for replies that will not come is woken.
    if (code != 0) shutdown(peer_, SHUT_RDWR);
    if (peer.joinable()) peer.join();
    ASSERT_EQ(code, 0);
    EXPECT_LE(heldCalls, test.heldAt + 2);
    EXPECT_LE(heldQueue, test.limits.mostQueuedReplyBytes + test.replyBytes +
                             direct_call::kFrameHeaderBytes + 2);
    EXPECT_LE(heldInFlight, test.limits.mostCallsInFlight);
    // No call was read while the replies held the limit or more.
    EXPECT_LT(mostQueuedAtACall, test.limits.mostQueuedReplyBytes);
    ASSERT_EQ(frames.size(), kCalls);
    std::vector<std::uint32_t> answered;
    for (const Frame& frame : frames) {
      answered.push_back(frame.id);
      EXPECT_EQ(frame.text, "ok");
      EXPECT_TRUE(frame.bytes == answer);
    }
    std::vector<std::uint32_t> expected(kCalls);
    for (std::uint32_t i = 0; i < kCalls; ++i) expected[i] = i + 1;
    EXPECT_EQ(ids, expected);
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, expected);
    EXPECT_EQ(socket->callsInFlight(), 0u);
    EXPECT_TRUE(socket->isOpen());
  }
}

TEST_F(DirectCallSocketTest, AFloodIsReadABudgetAtATimeWithTheRestOfTheLoopServedInBetween) {
  struct Case {
    const char* name;
    std::size_t calls;
    std::size_t textBytes;
    std::size_t mostPerTurn;  // calls one turn of the loop may take
  };
  const DirectCallLimits limits;
  const std::vector<Case> cases = {
      {"many small calls", 5000, 8, limits.mostCallsPerTurn},
      // A turn reads the budget's bytes, and takes a call the reader already held.
      {"large calls", 48, std::size_t{256} * 1024,
       limits.mostBytesPerTurn / (std::size_t{256} * 1024) + 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (&test != &cases.front()) {
      SetUp();
    }
    // Turns of the loop, counted by work at the priority of idle work, below the toolkit's
    // events and drawing and the engine's own work.
    std::size_t turns = 0;
    std::map<std::size_t, std::size_t> callsInTurn;
    std::vector<std::uint32_t> ids;
    auto socket =
        open(1 << 20, [&](const char*, std::size_t length, std::optional<std::vector<std::uint8_t>>,
                          MessageReplier reply) {
          ids.push_back(static_cast<std::uint32_t>(ids.size() + 1));
          ++callsInTurn[turns];
          reply(std::to_string(length));
        });
    // The peer writes the whole flood as fast as the socket takes it, and reads the replies
    // meanwhile so that they never hold the shell back.
    std::string flood;
    for (std::uint32_t id = 1; id <= test.calls; ++id) {
      flood += callFrame(id, std::string(test.textBytes, 'c'));
    }
    std::thread writer([&] {
      std::size_t sent = 0;
      while (sent < flood.size()) {
        pollfd ready{peer_, POLLOUT, 0};
        poll(&ready, 1, 1000);
        const ssize_t wrote =
            ::send(peer_, flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) sent += static_cast<std::size_t>(wrote);
        if (wrote < 0 && errno != EAGAIN && errno != EINTR) break;
      }
    });
    std::vector<Frame> frames;
    std::thread reader([&] { frames = readReplies(peer_, test.calls); });
    const guint counter = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer count) -> gboolean {
          ++*static_cast<std::size_t*>(count);
          return G_SOURCE_CONTINUE;
        },
        &turns, nullptr);
    // Until the replies have left the shell too: the last ones may still wait for the loop.
    const int code = runLoop([&] {
      exitWhen([&] { return ids.size() == test.calls && socket->queuedReplyBytes() == 0; });
    });
    g_source_remove(counter);
    // A reader still waiting for replies that will not come is woken.
    if (code != 0) shutdown(peer_, SHUT_RDWR);
    writer.join();
    reader.join();
    ASSERT_EQ(code, 0);

    std::size_t most = 0;
    for (const auto& [turn, count] : callsInTurn) most = std::max(most, count);
    EXPECT_LE(most, test.mostPerTurn);
    EXPECT_GE(callsInTurn.size(), test.calls / test.mostPerTurn);
    // Nothing the reader held between turns was lost or taken twice.
    ASSERT_EQ(frames.size(), test.calls);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].id, i + 1);
      EXPECT_EQ(frames[i].text, std::to_string(test.textBytes));
    }
    EXPECT_TRUE(socket->isOpen());
  }
}

// What the shell sends the page besides replies: scripts for whatever document is on top at
// their place; events and channel messages only once the peer has named its document, for
// that document; nothing more while what the peer has not taken is over the limit.
TEST_F(DirectCallSocketTest, PushesNameTheDocumentThePeerSaidAndStopAtTheirLimit) {
  DirectCallLimits limits;
  limits.mostQueuedPushBytes = std::size_t{256} * 1024;
  std::vector<std::string> calls;
  auto socket = open(
      1024,
      [&](const char* text, std::size_t length, std::optional<std::vector<std::uint8_t>>,
          MessageReplier reply) {
        calls.emplace_back(text, length);
        reply("ok");
      },
      limits);
  const auto pushes = [&] {
    std::vector<std::string> texts;
    for (const Frame& frame : replies()) {
      if (frame.id == direct_call::kPushId) {
        texts.push_back(frame.text + "|" + std::to_string(frame.bytes.size()));
      }
    }
    return texts;
  };
  ASSERT_EQ(runLoop([&] {
              // Before the peer named a document only a script goes this way.
              EXPECT_TRUE(socket->push(direct_call::kPushScript, "http://a", "run()"));
              EXPECT_FALSE(socket->push(direct_call::kPushEvent, "http://a", "1\nx\nnull"));
              send(callFrame(direct_call::kPushId, "41") + callFrame(3, "after the note"));
              exitWhen([&] { return calls.size() == 1; });
            }),
            0);
  EXPECT_EQ(calls, (std::vector<std::string>{"after the note"}));
  EXPECT_TRUE(socket->push(direct_call::kPushEvent, "http://a", "1\nx\nnull"));
  EXPECT_TRUE(socket->push(direct_call::kPushChannelMessage, "http://a", "9 -\n", {1, 2, 3}));
  EXPECT_EQ(pushes(),
            (std::vector<std::string>{"s0 http://a\nrun()|0", "e41 http://a\n1\nx\nnull|0",
                                      "c41 http://a\n9 -\n|3"}));
  // The peer stops reading: pushes wait up to the limit, then are dropped, counting as sent.
  const std::string large(std::size_t{64} * 1024, 'p');
  std::size_t pushed = 0;
  while (socket->queuedReplyBytes() < limits.mostQueuedPushBytes && pushed < 1000) {
    ASSERT_TRUE(socket->push(direct_call::kPushEvent, "http://a", large));
    ++pushed;
  }
  ASSERT_LT(pushed, 1000u);
  const std::size_t held = socket->queuedReplyBytes();
  EXPECT_TRUE(socket->push(direct_call::kPushEvent, "http://a", large));
  EXPECT_EQ(socket->queuedReplyBytes(), held);
  EXPECT_LT(held, limits.mostQueuedPushBytes + large.size() + 64);
}

// What one turn of the loop sends the page leaves together: the turn's first frame at once,
// so that a lone reply waits for nothing, the rest once the turn has run, in order; a turn
// that sends a great deal streams it instead of holding it all until its end.
TEST_F(DirectCallSocketTest, WhatOneTurnSendsLeavesTogetherTheFirstFrameAtOnce) {
  struct Case {
    const char* name;
    std::size_t pushes;
    std::size_t bodyBytes;
    std::size_t leastAtOnce;  // frames the peer has before the turn ends
    std::size_t mostAtOnce;
  };
  const std::vector<Case> cases = {
      {"one push", 1, 8, 1, 1},
      {"a burst of small pushes", 200, 8, 1, 1},
      // Within what the socket takes at once, so that nothing waits for the peer to read.
      {"a burst larger than a turn holds back", 12, std::size_t{8} * 1024, 2, 11},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (&test != &cases.front()) {
      SetUp();
    }
    auto socket = open(1024, [](const char*, std::size_t, std::optional<std::vector<std::uint8_t>>,
                                MessageReplier) {});
    const auto body = [&](std::size_t i) {
      std::string text = std::to_string(i) + ";";
      text.resize(test.bodyBytes, 'b');
      return text;
    };
    std::vector<Frame> atOnce;
    std::vector<Frame> all;
    ASSERT_EQ(runLoop([&] {
                for (std::size_t i = 0; i < test.pushes; ++i) {
                  ASSERT_TRUE(socket->push(direct_call::kPushScript, "http://a", body(i)));
                }
                atOnce = replies();
                // A later turn: the one that pushed has ended by then.
                exitWhen([] { return true; });
              }),
              0);
    for (Frame& frame : atOnce) all.push_back(std::move(frame));
    for (Frame& frame : replies()) all.push_back(std::move(frame));
    EXPECT_GE(atOnce.size(), test.leastAtOnce);
    EXPECT_LE(atOnce.size(), test.mostAtOnce);
    ASSERT_EQ(all.size(), test.pushes);
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i].text, "s0 http://a\n" + body(i)) << i;
    }
    EXPECT_EQ(socket->queuedReplyBytes(), 0u);
  }
}

// What the calls of one read send leaves once the read ends, the first frame too, in the
// order it was sent: a command that pushes before it answers sends both in one write.
TEST_F(DirectCallSocketTest, WhatTheCallsOfOneReadSendLeavesOnceTheReadEnds) {
  std::shared_ptr<DirectCallSocket> socket;
  std::vector<std::size_t> heldWhileReading;
  std::vector<Frame> received;
  socket = open(1024, [&](const char* text, std::size_t length,
                          std::optional<std::vector<std::uint8_t>>, MessageReplier reply) {
    const std::string call(text, length);
    ASSERT_TRUE(socket->push(direct_call::kPushScript, "http://a", "before " + call));
    reply("answer " + call);
    std::vector<Frame> held = replies();
    heldWhileReading.push_back(held.size());
    for (Frame& frame : held) received.push_back(std::move(frame));
  });
  ASSERT_EQ(runLoop([&] {
              send(callFrame(1, "one") + callFrame(2, "two"));
              exitWhen([&] {
                for (Frame& frame : replies()) received.push_back(std::move(frame));
                return heldWhileReading.size() == 2 && received.size() == 4;
              });
            }),
            0);
  EXPECT_EQ(heldWhileReading, (std::vector<std::size_t>{0, 0}));
  ASSERT_EQ(received.size(), 4u);
  const std::vector<std::pair<std::uint32_t, std::string>> expected = {
      {direct_call::kPushId, "s0 http://a\nbefore one"},
      {1, "answer one"},
      {direct_call::kPushId, "s0 http://a\nbefore two"},
      {2, "answer two"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(received[i].id, expected[i].first) << i;
    EXPECT_EQ(received[i].text, expected[i].second) << i;
  }
}

// A command may run a loop of its own: the socket is not read from there, and what came
// meanwhile is read once the command returns, in order.
TEST_F(DirectCallSocketTest, ALoopNestedInACommandReadsNoCallsOfItsOwn) {
  std::vector<std::string> started;
  std::vector<std::string> ended;
  std::shared_ptr<DirectCallSocket> socket;
  socket = open(1024, [&](const char* text, std::size_t length,
                          std::optional<std::vector<std::uint8_t>>, MessageReplier reply) {
    const std::string call(text, length);
    started.push_back(call);
    if (call == "one") {
      send(callFrame(2, "two"));
      const gint64 until = g_get_monotonic_time() + 50000;
      while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
    }
    ended.push_back(call);
    reply("answer " + call);
  });
  std::vector<Frame> received;
  ASSERT_EQ(runLoop([&] {
              send(callFrame(1, "one"));
              exitWhen([&] {
                for (Frame& frame : replies()) received.push_back(std::move(frame));
                return received.size() == 2;
              });
            }),
            0);
  EXPECT_EQ(started, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text, "answer one");
  EXPECT_EQ(received[1].text, "answer two");
}

// Each note names the document from then on; one that is no number leaves it unknown.
TEST_F(DirectCallSocketTest, ANoteThatIsNoNumberLeavesTheDocumentUnknown) {
  std::vector<bool> pushed;
  std::shared_ptr<DirectCallSocket> socket;
  socket = open(1024, [&](const char* text, std::size_t length,
                          std::optional<std::vector<std::uint8_t>>, MessageReplier) {
    pushed.push_back(socket->push(direct_call::kPushEvent, "http://a", "1\nx\nnull"));
    if (std::string(text, length) == "one") {
      send(callFrame(direct_call::kPushId, "7x") + callFrame(2, "two"));
    } else {
      exitLoop();
    }
  });
  ASSERT_EQ(runLoop([&] { send(callFrame(direct_call::kPushId, "7") + callFrame(1, "one")); }), 0);
  EXPECT_EQ(pushed, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
