#include "platform/gtk/direct_call/direct_call_socket.h"

#include <glib-unix.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/direct_call/page_push_wire.h"
#include "platform/gtk/glib/main_thread_replier.h"

namespace tesvine::platform::gtk {
namespace {

// Below the toolkit's events and drawing and the engine's own work: a peer that keeps the
// socket full gets one budget of calls read per turn of the loop, after everything else that
// was due. On an idle loop a call is read as soon as it arrives.
constexpr gint kReadPriority = G_PRIORITY_DEFAULT_IDLE;

// The reply to one call on the socket. One left unanswered is answered with an empty text
// when it goes, which the module takes as no answer, so it lets go of the page's callback.
class PendingSocketReply {
 public:
  struct Target {
    std::weak_ptr<DirectCallSocket> socket;
    std::uint32_t id = 0;
  };

  PendingSocketReply(GtkEventLoop& loop, Target target) : loop_(loop), target_(std::move(target)) {}
  ~PendingSocketReply() {
    if (answered_) return;
    loop_.runOnMainThread([target = target_] {
      if (auto socket = target.socket.lock()) socket->reply(target.id, std::string(), {});
    });
  }
  PendingSocketReply(const PendingSocketReply&) = delete;
  PendingSocketReply& operator=(const PendingSocketReply&) = delete;

  void answer(const std::string& text) { answerWithBytes(text, {}); }
  void answerWithBytes(const std::string& text, std::vector<std::uint8_t> bytes) {
    if (answered_) return;
    answered_ = true;
    if (auto socket = target_.socket.lock()) socket->reply(target_.id, text, std::move(bytes));
  }

 private:
  GtkEventLoop& loop_;
  Target target_;
  bool answered_ = false;
};

}  // namespace

std::shared_ptr<DirectCallSocket> DirectCallSocket::open(GtkEventLoop& loop, int fd,
                                                         std::size_t maxCallBytes,
                                                         CallHandler handler,
                                                         DirectCallLimits limits) {
  std::shared_ptr<DirectCallSocket> socket(
      new DirectCallSocket(loop, fd, maxCallBytes, std::move(handler), limits));
  socket->watch();
  return socket;
}

DirectCallSocket::DirectCallSocket(GtkEventLoop& loop, int fd, std::size_t maxCallBytes,
                                   CallHandler handler, DirectCallLimits limits)
    : loop_(loop), fd_(fd), handler_(std::move(handler)), limits_(limits), reader_(maxCallBytes) {}

DirectCallSocket::~DirectCallSocket() {
  close();
}

void DirectCallSocket::close() {
  if (source_ != 0) {
    g_source_remove(source_);
    source_ = 0;
  }
  if (nextTurn_ != 0) {
    g_source_remove(nextTurn_);
    nextTurn_ = 0;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

gboolean DirectCallSocket::onReady(gint, GIOCondition condition, gpointer data) {
  // Held for the whole call: a command run from here may drop the view that owns the socket.
  const std::shared_ptr<DirectCallSocket> self =
      static_cast<std::weak_ptr<DirectCallSocket>*>(data)->lock();
  if (!self || !self->isOpen()) return G_SOURCE_REMOVE;
  if (self->reading_) {
    // A loop nested in a command that a read runs: the socket is out of the loop until the read
    // ends, which watches it again.
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (condition & G_IO_OUT) self->flush();
  if (!self->isOpen() || !(condition & (G_IO_IN | G_IO_HUP | G_IO_ERR))) return G_SOURCE_CONTINUE;
  if (!self->heldBack_ && self->nextTurn_ == 0) {
    self->readCalls();
  } else if (condition & (G_IO_HUP | G_IO_ERR)) {
    // The engine reports a hang-up whatever is watched, so it must not wait for the next read
    // in a watch of its own, which would spin. A peer that is gone while held back will never
    // take its replies.
    if (self->heldBack_) {
      self->close();
    } else {
      self->hungUp_ = true;
      self->watch();
    }
  }
  return G_SOURCE_CONTINUE;
}

gboolean DirectCallSocket::onTurn(gpointer data) {
  const std::shared_ptr<DirectCallSocket> self =
      static_cast<std::weak_ptr<DirectCallSocket>*>(data)->lock();
  if (!self) return G_SOURCE_REMOVE;
  self->nextTurn_ = 0;
  if (!self->isOpen()) return G_SOURCE_REMOVE;
  if (self->heldBack_) {
    self->watch();
  } else {
    self->readCalls();
  }
  return G_SOURCE_REMOVE;
}

// What waits for the end of the turn, or for a full socket to take more, may fit by now: it
// is written before the peer is held back for it.
bool DirectCallSocket::overLimits() {
  if (writer_.queued() >= limits_.mostQueuedReplyBytes && (turn_.waiting() || writer_.full())) {
    flush();
  }
  return writer_.queued() >= limits_.mostQueuedReplyBytes ||
         callsInFlight_ >= limits_.mostCallsInFlight;
}

void DirectCallSocket::readCalls() {
  struct Reading {
    bool& flag;
    explicit Reading(bool& reading) : flag(reading) { flag = true; }
    ~Reading() { flag = false; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
  } reading(reading_);
  // The replies and pushes of the calls read here leave together once the read ends: a
  // command that pushes an event before its answer sends both in one write.
  turn_.joinFromHere();
  std::size_t taken = 0;
  const auto read = direct_call::readFrames(
      fd_, reader_, limits_.mostBytesPerTurn, [this, &taken](direct_call::Frame& frame) {
        if (frame.id == direct_call::kPushId) {
          noteDocument(frame.text);
          return ++taken < limits_.mostCallsPerTurn;
        }
        auto pending = PendingSocketReply::Target{weak_from_this(), frame.id};
        std::optional<std::vector<std::uint8_t>> body;
        if (!frame.bytes.empty()) body = std::move(frame.bytes);
        ++callsInFlight_;
        loop_.guard([&] {
          handler_(frame.text.data(), frame.text.size(), std::move(body),
                   makeMainThreadReplier<PendingSocketReply>(loop_, std::move(pending)));
        });
        return isOpen() && !overLimits() && ++taken < limits_.mostCallsPerTurn;
      });
  // Ended: the web process went, the socket failed, or the peer broke the framing.
  if (read == direct_call::ReadOutcome::Ended) {
    close();
    return;
  }
  if (!isOpen()) return;
  // What the calls read here were answered with goes now, rather than after the rest of the
  // turn: a command that pushed an event before its answer gets its answer out as soon.
  if (turn_.waiting()) flush();
  if (!isOpen()) return;
  if (overLimits()) {
    heldBack_ = true;
  } else if (read == direct_call::ReadOutcome::Stopped) {
    continueNextTurn();
  }
  watch();
}

// The calls the reader already holds are read from here: no new bytes may come to wake the
// socket's watch for them.
void DirectCallSocket::continueNextTurn() {
  if (nextTurn_ != 0) return;
  nextTurn_ = g_idle_add_full(
      kReadPriority, onTurn, new std::weak_ptr<DirectCallSocket>(weak_from_this()),
      [](gpointer data) { delete static_cast<std::weak_ptr<DirectCallSocket>*>(data); });
}

void DirectCallSocket::resumeWhenBelowLimits() {
  if (!heldBack_ || overLimits()) return;
  heldBack_ = false;
  continueNextTurn();
}

void DirectCallSocket::reply(std::uint32_t id, const std::string& text,
                             std::vector<std::uint8_t> bytes) {
  loop_.assertMainThread();
  if (callsInFlight_ > 0) --callsInFlight_;
  if (!isOpen()) return;
  // The answer's bytes are written from where the command left them.
  writer_.push(id, {text}, std::move(bytes));
  send();
}

// A note that is no number leaves the document unknown: nothing more goes this way until the
// peer names one.
void DirectCallSocket::noteDocument(const std::string& text) {
  std::uint64_t number = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failed == std::errc() && end == text.data() + text.size() && !text.empty()) {
    document_ = number;
  } else {
    document_.reset();
  }
}

bool DirectCallSocket::push(char kind, std::string_view place, std::string_view body,
                            std::vector<std::uint8_t> bytes) {
  loop_.assertMainThread();
  // A script goes, as the engine would run it, to whichever document is on top at `place`
  // when it arrives (document 0): the shell may learn of a new document from the engine
  // before the peer's note of it. Events and channel messages are for the document that
  // registered their listeners or channels, whose note came before its calls.
  const bool anyDocument = kind == direct_call::kPushScript;
  if (!isOpen() || (!anyDocument && !document_)) return false;
  // "<kind><number> "
  char start[2 + std::numeric_limits<std::uint64_t>::digits10 + 2] = {kind};
  char* const numberEnd =
      std::to_chars(start + 1, start + sizeof start - 1, anyDocument ? 0 : *document_).ptr;
  *numberEnd = ' ';
  const std::string_view prefix(start, static_cast<std::size_t>(numberEnd + 1 - start));
  if (prefix.size() + place.size() + 1 + body.size() + bytes.size() >
      direct_call::kMaxSocketReplyBytes) {
    return false;
  }
  if (writer_.queued() >= limits_.mostQueuedPushBytes && (turn_.waiting() || writer_.full())) {
    flush();
    if (!isOpen()) return false;
  }
  if (writer_.queued() >= limits_.mostQueuedPushBytes) {
    if (!droppingPushes_) {
      std::fprintf(stderr,
                   "a page has not taken %zu bytes sent to it; scripts, events and channel "
                   "messages for it are dropped until it takes them\n",
                   writer_.queued());
    }
    droppingPushes_ = true;
    return true;
  }
  droppingPushes_ = false;
  writer_.push(direct_call::kPushId, {prefix, place, "\n", body}, std::move(bytes));
  send();
  return true;
}

// A socket found full takes nothing more before the peer reads: its watch writes then, and
// trying at every frame till then costs a system call each.
void DirectCallSocket::send() {
  if (writer_.full()) return;
  if (!turn_.wait(writer_.queued())) flush();
}

void DirectCallSocket::flush() {
  turn_.settled();
  if (!isOpen()) return;
  if (!writer_.writeTo(fd_)) {
    close();
    return;
  }
  resumeWhenBelowLimits();
  watch();
}

// Reads are watched for while one is due; writes while replies wait for the peer, unless the
// end of the turn writes them anyway. The source
// holds the socket weakly: the view that owns it may drop it at any time.
void DirectCallSocket::watch() {
  const bool reading = !heldBack_ && nextTurn_ == 0;
  const auto condition =
      static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR | (reading ? G_IO_IN : 0) |
                                (writer_.empty() || turn_.waiting() ? 0 : G_IO_OUT));
  if (hungUp_) {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
    return;
  }
  if (source_ != 0 && condition == watched_) return;
  if (source_ != 0) g_source_remove(source_);
  watched_ = condition;
  source_ = direct_call::watchSocket(
      fd_, condition, kReadPriority, onReady, new std::weak_ptr<DirectCallSocket>(weak_from_this()),
      [](gpointer data) { delete static_cast<std::weak_ptr<DirectCallSocket>*>(data); });
}

}  // namespace tesvine::platform::gtk
