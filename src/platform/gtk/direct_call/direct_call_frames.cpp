#include "platform/gtk/direct_call/direct_call_frames.h"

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

std::uint32_t numberAt(const std::string& buffer, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, buffer.data() + at, sizeof value);
  return value;
}

}  // namespace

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

FrameReader::FrameReader(std::size_t maxFrameBytes, BytesPlace place)
    : maxFrameBytes_(maxFrameBytes), place_(std::move(place)) {}

void FrameReader::breakStream() {
  broken_ = true;
  buffer_.clear();
  buffer_.shrink_to_fit();
  consumed_ = 0;
  inBytes_ = false;
  pending_ = Frame();
  target_ = nullptr;
}

void FrameReader::feed(const char* data, std::size_t size) {
  if (broken_) return;
  if (inBytes_) {
    const std::size_t taken = std::min(size, wanted_ - filled_);
    std::memcpy(target_ + filled_, data, taken);
    filled_ += taken;
    data += taken;
    size -= taken;
    if (size == 0) return;
  }
  // What was handed out goes before the buffer grows, so it never holds more than one frame
  // and what arrived after it.
  if (consumed_ > 0) {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
  }
  buffer_.append(data, size);
}

std::span<std::uint8_t> FrameReader::bytesWanted() {
  if (!inBytes_ || broken_) return {};
  return {target_ + filled_, wanted_ - filled_};
}

void FrameReader::received(std::size_t size) {
  if (inBytes_) filled_ = std::min(wanted_, filled_ + size);
}

std::optional<Frame> FrameReader::next() {
  if (broken_) return std::nullopt;
  if (inBytes_) {
    if (filled_ < wanted_) return std::nullopt;
    inBytes_ = false;
    target_ = nullptr;
    Frame whole = std::move(pending_);
    pending_ = Frame();
    return whole;
  }
  const std::size_t available = buffer_.size() - consumed_;
  if (available < kFrameHeaderBytes) return std::nullopt;
  const std::uint32_t id = numberAt(buffer_, consumed_);
  const std::size_t textLength = numberAt(buffer_, consumed_ + 4);
  const std::size_t bytesLength = numberAt(buffer_, consumed_ + 8);
  if (textLength > maxFrameBytes_ || bytesLength > maxFrameBytes_ - textLength) {
    breakStream();
    return std::nullopt;
  }
  // The buffer waits for the text only: the bytes have a place of their own.
  if (available - kFrameHeaderBytes < textLength) {
    buffer_.reserve(consumed_ + kFrameHeaderBytes + textLength);
    return std::nullopt;
  }
  Frame frame;
  frame.id = id;
  const std::size_t start = consumed_ + kFrameHeaderBytes;
  frame.text.assign(buffer_, start, textLength);
  consumed_ = start + textLength;
  std::uint8_t* target = nullptr;
  std::size_t here = 0;
  if (bytesLength > 0) {
    target = place_ ? place_(frame, bytesLength) : nullptr;
    if (!target) {
      frame.bytes.resize(bytesLength);
      target = frame.bytes.data();
    }
    // Only what came in the same read as the header is copied; the rest is read in place.
    here = std::min(bytesLength, buffer_.size() - consumed_);
    std::memcpy(target, buffer_.data() + consumed_, here);
    consumed_ += here;
  }
  if (consumed_ == buffer_.size()) {
    buffer_.clear();
    consumed_ = 0;
  }
  if (here < bytesLength) {
    inBytes_ = true;
    pending_ = std::move(frame);
    target_ = target;
    wanted_ = bytesLength;
    filled_ = here;
    return std::nullopt;
  }
  return frame;
}

ReadOutcome readFrames(int fd, FrameReader& reader, std::size_t maxBytes,
                       const std::function<bool(Frame&)>& take) {
  while (auto frame = reader.next()) {
    if (!take(*frame)) return ReadOutcome::Stopped;
  }
  if (reader.broken()) return ReadOutcome::Ended;
  char chunk[64 * 1024];
  std::size_t read = 0;
  while (read < maxBytes) {
    const std::span<std::uint8_t> wanted = reader.bytesWanted();
    const bool inPlace = !wanted.empty();
    const std::size_t room = std::min(inPlace ? wanted.size() : sizeof chunk, maxBytes - read);
    const ssize_t got =
        ::recv(fd, inPlace ? static_cast<void*>(wanted.data()) : chunk, room, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadOutcome::Drained;
    if (got <= 0) return ReadOutcome::Ended;
    read += static_cast<std::size_t>(got);
    if (inPlace) {
      reader.received(static_cast<std::size_t>(got));
    } else {
      reader.feed(chunk, static_cast<std::size_t>(got));
    }
    while (auto frame = reader.next()) {
      if (!take(*frame)) return ReadOutcome::Stopped;
    }
    if (reader.broken()) return ReadOutcome::Ended;
    // Less than there was room for: the stream is all but surely empty, and asking again to
    // be told so costs a system call on every wake-up. Should more have come meanwhile, the
    // watch, which looks at the stream's level, wakes for it at once.
    if (static_cast<std::size_t>(got) < room) return ReadOutcome::Drained;
  }
  return ReadOutcome::Stopped;
}

void FrameWriter::push(std::string bytes) {
  if (bytes.empty()) return;
  queued_ += bytes.size();
  pushText(std::move(bytes));
}

void FrameWriter::push(std::string head, std::vector<std::uint8_t> bytes) {
  queued_ += head.size();
  if (!head.empty()) pushText(std::move(head));
  pushBytes(std::move(bytes));
}

void FrameWriter::push(std::uint32_t id, std::initializer_list<std::string_view> text,
                       std::vector<std::uint8_t> bytes) {
  std::size_t textLength = 0;
  for (const std::string_view part : text) textLength += part.size();
  std::string& piece = pieceWithRoom(kFrameHeaderBytes + textLength);
  appendNumber(piece, id);
  appendNumber(piece, static_cast<std::uint32_t>(textLength));
  appendNumber(piece, static_cast<std::uint32_t>(bytes.size()));
  for (const std::string_view part : text) piece.append(part);
  queued_ += kFrameHeaderBytes + textLength;
  pushBytes(std::move(bytes));
}

void FrameWriter::pushBytes(std::vector<std::uint8_t> bytes) {
  queued_ += bytes.size();
  // Small bytes join the head's piece; a large piece is sent from where it is.
  constexpr std::size_t kOwnPieceBytes = std::size_t{16} * 1024;
  if (bytes.size() < kOwnPieceBytes) {
    if (!bytes.empty()) {
      pieceWithRoom(bytes.size()).append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return;
  }
  Piece piece;
  piece.bytes = std::move(bytes);
  piece.isBytes = true;
  frames_.push_back(std::move(piece));
}

namespace {

// Small frames share one piece: a burst of small replies that wait is held in a few buffers,
// not one each.
constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

}  // namespace

std::string& FrameWriter::pieceWithRoom(std::size_t size) {
  if (!frames_.empty() && !frames_.back().isBytes &&
      frames_.back().text.size() + size <= kPieceBytes) {
    return frames_.back().text;
  }
  Piece piece;
  piece.text.reserve(std::max(size, std::size_t{4} * 1024));
  frames_.push_back(std::move(piece));
  return frames_.back().text;
}

void FrameWriter::pushText(std::string text) {
  if (!frames_.empty() && !frames_.back().isBytes &&
      frames_.back().text.size() + text.size() <= kPieceBytes) {
    frames_.back().text.append(text);
    return;
  }
  Piece piece;
  piece.text = std::move(text);
  frames_.push_back(std::move(piece));
}

// Many pieces go in one call: a page's burst of calls gets its replies in a few writes.
bool FrameWriter::writeTo(int fd) {
  constexpr std::size_t kMostPiecesPerWrite = 64;
  full_ = false;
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
    ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      full_ = errno == EAGAIN || errno == EWOULDBLOCK;
      return full_;
    }
    queued_ -= static_cast<std::size_t>(sent);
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

namespace {

// Frames waiting for the end of a turn go once they hold this much: a turn that writes a
// great deal streams it rather than holding it all.
constexpr std::size_t kMostJoinedBytes = std::size_t{64} * 1024;

struct TurnSource {
  GSource source;
  TurnJoin* join;
};

// A turn is under way while the thread's default context dispatches: its end will come.
bool inLoopTurn() {
  return g_main_depth() > 0 && g_main_context_is_owner(g_main_context_default());
}

}  // namespace

TurnJoin::TurnJoin(std::function<void()> writeWaiting) : writeWaiting_(std::move(writeWaiting)) {}

TurnJoin::~TurnJoin() {
  if (!source_) return;
  g_source_destroy(source_);
  g_source_unref(source_);
}

bool TurnJoin::wait(std::size_t waitingBytes) {
  if (!inLoopTurn() || waitingBytes >= kMostJoinedBytes) return false;
  if (!wroteThisTurn_ && !waiting_) {
    wroteThisTurn_ = true;
    return false;
  }
  if (!source_) {
    // Ahead of everything else, so that the loop's next turn starts with the writes of this one.
    static GSourceFuncs funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(TurnSource));
    reinterpret_cast<TurnSource*>(source_)->join = this;
    g_source_set_priority(source_, G_PRIORITY_HIGH);
    g_source_attach(source_, nullptr);
  }
  waiting_ = true;
  return true;
}

void TurnJoin::joinFromHere() {
  if (inLoopTurn()) wroteThisTurn_ = true;
}

// Before the loop waits again, which is where a turn ends.
gboolean TurnJoin::prepare(GSource* source, gint* timeout) {
  TurnJoin* join = reinterpret_cast<TurnSource*>(source)->join;
  *timeout = -1;
  if (join->waiting_) {
    *timeout = 0;
    return TRUE;
  }
  join->wroteThisTurn_ = false;
  return FALSE;
}

gboolean TurnJoin::check(GSource* source) {
  return reinterpret_cast<TurnSource*>(source)->join->waiting_ ? TRUE : FALSE;
}

gboolean TurnJoin::dispatch(GSource* source, GSourceFunc, gpointer) {
  TurnJoin* join = reinterpret_cast<TurnSource*>(source)->join;
  join->wroteThisTurn_ = false;
  if (join->waiting_) {
    join->waiting_ = false;
    join->writeWaiting_();
  }
  return G_SOURCE_CONTINUE;
}

guint watchSocket(int fd, GIOCondition condition, gint priority, GUnixFDSourceFunc ready,
                  gpointer data, GDestroyNotify destroy) {
  GSource* source = g_unix_fd_source_new(fd, condition);
  g_source_set_priority(source, priority);
  g_source_set_can_recurse(source, TRUE);
  // The fd source's callbacks take the descriptor and condition first (GUnixFDSourceFunc).
  g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(ready)),
                        data, destroy);
  const guint id = g_source_attach(source, nullptr);
  g_source_unref(source);
  return id;
}

}  // namespace tesvine::platform::gtk::direct_call
