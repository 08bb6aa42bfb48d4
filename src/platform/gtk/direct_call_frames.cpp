/*
 * Turns the byte stream of a page's socket into frames and frames back into bytes. Incoming bytes
 * pass from readFrames into a FrameReader, which holds them until a frame is whole and can go to
 * the caller's callback; outgoing frames queue in a FrameWriter, which sends what the socket takes
 * at once. Neither direction waits for the socket, so the caller has to come back when it is ready
 * again. Reader and writer keep their position between calls, so a frame may be split at any byte.
 */
#include "platform/gtk/direct_call_frames.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tesvine::platform::gtk::direct_call {
namespace {

void appendNumber(std::string& out, std::uint32_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

// Copied rather than read through a cast pointer, because a frame can start at any offset and the
// number may be unaligned. The caller makes sure that four bytes exist from `at` on.
std::uint32_t numberAt(const std::string& buffer, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, buffer.data() + at, sizeof value);
  return value;
}

}  // namespace

// Lengths are cut to 32 bits, so text and bytes must each stay below 4 GiB. Id 7 with a text of 5
// bytes and no raw bytes gives twelve bytes holding 7, 5 and 0.
std::string frameHeader(std::uint32_t id, std::size_t textLength, std::size_t bytesLength) {
  std::string header;
  header.reserve(kFrameHeaderBytes);
  appendNumber(header, id);
  appendNumber(header, static_cast<std::uint32_t>(textLength));
  appendNumber(header, static_cast<std::uint32_t>(bytesLength));
  return header;
}

std::string wholeFrame(std::uint32_t id, std::string_view text, std::string_view bytes) {
  std::string frame = frameHeader(id, text.size(), bytes.size());
  frame.reserve(kFrameHeaderBytes + text.size() + bytes.size());
  frame.append(text);
  frame.append(bytes);
  return frame;
}

FrameReader::FrameReader(std::size_t maxFrameBytes) : maxFrameBytes_(maxFrameBytes) {}

void FrameReader::feed(const char* data, std::size_t size) {
  if (broken_) return;
  // What was handed out goes before the buffer grows, so it never holds more than one frame
  // and what arrived after it.
  if (consumed_ > 0) {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
  }
  buffer_.append(data, size);
}

std::optional<Frame> FrameReader::next() {
  if (broken_) return std::nullopt;
  const std::size_t available = buffer_.size() - consumed_;
  if (available < kFrameHeaderBytes) return std::nullopt;
  Frame frame;
  frame.id = numberAt(buffer_, consumed_);
  const std::size_t textLength = numberAt(buffer_, consumed_ + 4);
  const std::size_t bytesLength = numberAt(buffer_, consumed_ + 8);
  // Subtracting instead of adding keeps the test free of overflow, as the first half has already
  // shown that textLength fits. With a limit of 100, a text of 60 and bytes of 50 break the
  // stream, since 50 is more than the 40 left.
  if (textLength > maxFrameBytes_ || bytesLength > maxFrameBytes_ - textLength) {
    broken_ = true;
    buffer_.clear();
    buffer_.shrink_to_fit();
    consumed_ = 0;
    return std::nullopt;
  }
  if (available - kFrameHeaderBytes < textLength + bytesLength) {
    // consumed_ stays put, so the next call reads the same header again; the room reserved here
    // spares regrowing the buffer for every chunk of a large frame.
    buffer_.reserve(consumed_ + kFrameHeaderBytes + textLength + bytesLength);
    return std::nullopt;
  }
  const std::size_t start = consumed_ + kFrameHeaderBytes;
  frame.text.assign(buffer_, start, textLength);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data()) + start + textLength;
  frame.bytes.assign(bytes, bytes + bytesLength);
  consumed_ = start + textLength + bytesLength;
  if (consumed_ == buffer_.size()) {
    buffer_.clear();
    consumed_ = 0;
  }
  return frame;
}

ReadOutcome readFrames(int fd, FrameReader& reader, std::size_t maxBytes,
                       const std::function<bool(Frame&)>& take) {
  // Frames left over when an earlier call stopped go first: the socket may have nothing new to
  // report them with.
  while (auto frame = reader.next()) {
    if (!take(*frame)) return ReadOutcome::Stopped;
  }
  if (reader.broken()) return ReadOutcome::Ended;
  char chunk[64 * 1024];
  std::size_t read = 0;
  while (read < maxBytes) {
    const ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, maxBytes - read), MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadOutcome::Drained;
    // Zero means the peer closed its end, and errno says nothing then.
    if (got <= 0) return ReadOutcome::Ended;
    read += static_cast<std::size_t>(got);
    reader.feed(chunk, static_cast<std::size_t>(got));
    while (auto frame = reader.next()) {
      if (!take(*frame)) return ReadOutcome::Stopped;
    }
    if (reader.broken()) return ReadOutcome::Ended;
  }
  // The byte budget is spent, so unlike after Drained, the socket may still hold data.
  return ReadOutcome::Stopped;
}

void FrameWriter::push(std::string bytes) {
  if (bytes.empty()) return;
  queued_ += bytes.size();
  // Small frames share one piece: a burst of small replies that wait is held in a few
  // buffers, not one each.
  constexpr std::size_t kPieceBytes = 64 * 1024;
  // The last piece may also be the partly sent front one: written_ counts from its start, so
  // appending does not disturb it.
  if (!frames_.empty() && frames_.back().size() + bytes.size() <= kPieceBytes) {
    frames_.back().append(bytes);
    return;
  }
  frames_.push_back(std::move(bytes));
}

// Many pieces go in one call: a page's burst of calls gets its replies in a few writes.
bool FrameWriter::writeTo(int fd) {
  constexpr std::size_t kMostPiecesPerWrite = 64;
  while (!frames_.empty()) {
    iovec pieces[kMostPiecesPerWrite];
    std::size_t count = 0;
    for (auto frame = frames_.begin(); frame != frames_.end() && count < kMostPiecesPerWrite;
         ++frame, ++count) {
      const std::size_t skip = count == 0 ? written_ : 0;
      pieces[count].iov_base = frame->data() + skip;
      pieces[count].iov_len = frame->size() - skip;
    }
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = count;
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which ends the process
    // by default.
    ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      // A full socket is no failure: true is returned with frames still queued.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    queued_ -= static_cast<std::size_t>(sent);
    // With pieces of 100 and 50 bytes, written_ at 20 and 90 bytes sent, the first piece's last 80
    // go and it is dropped; the other 10 become written_ in the second.
    while (sent > 0) {
      const std::size_t left = frames_.front().size() - written_;
      if (static_cast<std::size_t>(sent) < left) {
        written_ += static_cast<std::size_t>(sent);
        break;
      }
      sent -= static_cast<ssize_t>(left);
      frames_.pop_front();
      written_ = 0;
    }
  }
  return true;
}

}  // namespace tesvine::platform::gtk::direct_call
