#pragma once
// The frames on the socket that carries direct calls between the shell and its web-process
// module, once the module has one for its page. Both ends live on the same machine, so the
// numbers go in the machine's own byte order. Calls and replies have the same shape:
//
//   id, text length, bytes length (32 bits each), text, bytes
//
// A call's bytes are its raw payload, a reply's the raw bytes of its answer. A reply with an
// empty text is no answer: the module lets go of the call's callback without running it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// Takes a stream's bytes as they arrive and hands out the frames in them. A frame announcing
// more than `maxFrameBytes` breaks the stream: the reader holds nothing more from then on, so
// a peer cannot make it hold unbounded memory.
class FrameReader {
 public:
  explicit FrameReader(std::size_t maxFrameBytes);

  void feed(const char* data, std::size_t size);
  // The next whole frame, if one has arrived.
  std::optional<Frame> next();
  bool broken() const { return broken_; }

 private:
  std::size_t maxFrameBytes_;
  std::string buffer_;
  std::size_t consumed_ = 0;  // bytes at the front of buffer_ already handed out
  bool broken_ = false;
};

// Reads what a non-blocking stream holds now and hands each frame to `take` as soon as it is
// whole, so a long stream is not held before its first frame is taken. `take` returns false
// to stop, as when it closed the stream. False when the stream ended, failed or broke the
// framing: its end should then close it.
bool readFrames(int fd, FrameReader& reader, const std::function<bool(Frame&)>& take);

// Frames waiting to be written to a non-blocking stream, in order.
class FrameWriter {
 public:
  void push(std::string bytes);
  bool empty() const { return pending_.empty(); }
  // Writes what the stream takes now; false when the stream failed.
  bool writeTo(int fd);

 private:
  std::string pending_;
  std::size_t written_ = 0;
};

}  // namespace tesvine::platform::gtk::direct_call
