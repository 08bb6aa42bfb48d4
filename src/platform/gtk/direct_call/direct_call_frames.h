#pragma once
// The frames on the socket that carries direct calls between the shell and its web-process
// module, once the module has one for its page. Both ends live on the same machine, so the
// numbers go in the machine's own byte order. Calls and replies have the same shape:
//
//   id, text length, bytes length (32 bits each), text, bytes
//
// A call's bytes are its raw payload, a reply's the raw bytes of its answer. A reply with an
// empty text is no answer: the module lets go of the call's callback without running it.

#include <glib-unix.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tesvine::platform::gtk::direct_call {

struct Frame {
  std::uint32_t id = 0;
  std::string text;
  std::vector<std::uint8_t> bytes;
};

inline constexpr std::size_t kFrameHeaderBytes = 12;

std::string frameHeader(std::uint32_t id, std::size_t textLength, std::size_t bytesLength);
std::string wholeFrame(std::uint32_t id, std::string_view text, std::string_view bytes);

// Where the bytes of a frame go, given the frame (its id and text, once they are in) and their
// length: storage of that many bytes that stays put until the frame is handed out, or null
// for the frame's own `bytes`.
using BytesPlace = std::function<std::uint8_t*(const Frame& head, std::size_t length)>;

// Takes a stream's bytes as they arrive and hands out the frames in them. A frame announcing
// more than `maxFrameBytes` breaks the stream: the reader holds nothing more from then on, so
// a peer cannot make it hold unbounded memory.
//
// Headers and texts are gathered in a buffer of the reader's; a frame's bytes go straight to
// their place (the frame's `bytes`, or what `place` gave), and once that is known the stream
// is read into it directly (see `bytesWanted`), so large bytes are copied at most once, and
// only what arrived in the same read as their header.
class FrameReader {
 public:
  explicit FrameReader(std::size_t maxFrameBytes, BytesPlace place = nullptr);

  void feed(const char* data, std::size_t size);
  // The next whole frame, if one has arrived. Its bytes are empty when `place` took them.
  std::optional<Frame> next();
  bool broken() const { return broken_; }

  // Where the rest of the current frame's bytes go, when they are what the stream holds next;
  // empty otherwise. After reading into it, `received` says how much arrived.
  std::span<std::uint8_t> bytesWanted();
  void received(std::size_t size);

 private:
  void breakStream();

  std::size_t maxFrameBytes_;
  BytesPlace place_;
  std::string buffer_;
  std::size_t consumed_ = 0;  // bytes at the front of buffer_ already handed out
  bool broken_ = false;
  // The frame whose bytes are on their way: its id and text are in `pending_`.
  bool inBytes_ = false;
  Frame pending_;
  std::uint8_t* target_ = nullptr;
  std::size_t wanted_ = 0;
  std::size_t filled_ = 0;
};

enum class ReadOutcome {
  Drained,  // the stream holds nothing more for now
  Stopped,  // `take` said stop, or the byte budget was spent: there may be more
  Ended,    // the stream ended, failed or broke the framing: its end should close it
};

// Hands `take` the whole frames `reader` still holds, then reads what a non-blocking stream
// holds now, at most `maxBytes` of it, and hands on each frame as soon as it is whole, so a
// long stream is not held before its first frame is taken. `take` returns false to stop (as
// when it closed the stream, or wants no more for now); what was read and not taken stays
// in `reader` for the next call.
ReadOutcome readFrames(int fd, FrameReader& reader, std::size_t maxBytes,
                       const std::function<bool(Frame&)>& take);

// Frames waiting to be written to a non-blocking stream, in order. Only what is not written
// yet is held: a piece goes as soon as the stream took all of it.
class FrameWriter {
 public:
  void push(std::string bytes);
  // A frame's head and its bytes, which are kept as they are rather than copied.
  void push(std::string head, std::vector<std::uint8_t> bytes);
  // A whole frame whose text is the parts one after the other, written straight into the
  // writer's own buffer.
  void push(std::uint32_t id, std::initializer_list<std::string_view> text,
            std::vector<std::uint8_t> bytes);
  bool empty() const { return frames_.empty(); }
  // Bytes pushed and not written yet.
  std::size_t queued() const { return queued_; }
  // Writes what the stream takes now; false when the stream failed.
  bool writeTo(int fd);
  // The last write found the stream full with frames left: another takes nothing before the
  // peer reads, which the stream's writability tells.
  bool full() const { return full_; }

 private:
  struct Piece {
    std::string text;
    std::vector<std::uint8_t> bytes;  // in place of `text` for a frame's large bytes
    bool isBytes = false;
    char* data() { return isBytes ? reinterpret_cast<char*>(bytes.data()) : text.data(); }
    std::size_t size() const { return isBytes ? bytes.size() : text.size(); }
  };
  void pushText(std::string text);
  void pushBytes(std::vector<std::uint8_t> bytes);
  std::string& pieceWithRoom(std::size_t size);

  std::deque<Piece> frames_;  // whole frames, small ones joined in pieces
  std::size_t written_ = 0;   // of the first
  std::size_t queued_ = 0;
  bool full_ = false;
};

// Joins the frames one turn of the thread's main loop writes, so that they leave in one
// vectored write: the turn's first write goes at once (a lone call or reply waits for
// nothing), later ones wait until the turn has run everything that was due, or until what
// waits is large enough to be worth a write of its own. Outside a turn of the main loop
// nothing would come back to write them, so everything goes at once. Main thread only.
class TurnJoin {
 public:
  // `writeWaiting` writes what waited, at the end of the turn.
  explicit TurnJoin(std::function<void()> writeWaiting);
  ~TurnJoin();
  TurnJoin(const TurnJoin&) = delete;
  TurnJoin& operator=(const TurnJoin&) = delete;

  // Whether a write of `waitingBytes` just queued should wait for the end of the turn.
  bool wait(std::size_t waitingBytes);
  // Every write from here to the end of the turn waits, the first too: for a caller that
  // writes what waits itself once it is done with what it read.
  void joinFromHere();
  // Something waits for the end of the turn.
  bool waiting() const { return waiting_; }
  // Everything was written, or the writer ended: nothing waits any more.
  void settled() { waiting_ = false; }

 private:
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc, gpointer);

  std::function<void()> writeWaiting_;
  GSource* source_ = nullptr;
  bool wroteThisTurn_ = false;
  bool waiting_ = false;
};

// Watches `fd` for `condition` on the thread's default main context, at `priority`, with a
// source that stays in the loop's poll while `ready` runs. GLib otherwise takes a watch's
// descriptor out of its poll before each dispatch and puts it back after, and each of the two
// wakes the loop through a descriptor of its own: two writes, a read and a second poll on
// every wake-up. A loop nested in `ready` therefore runs the watch too: `ready` takes its
// watch out of the loop when it finds itself nested, and back once the outer run ends.
// The source's id.
guint watchSocket(int fd, GIOCondition condition, gint priority, GUnixFDSourceFunc ready,
                  gpointer data, GDestroyNotify destroy);

}  // namespace tesvine::platform::gtk::direct_call
