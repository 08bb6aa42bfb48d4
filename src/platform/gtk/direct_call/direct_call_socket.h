#pragma once
// The shell's end of the socket that a page's web-process module sends its direct calls on.
// It is a shorter way than the engine's own messages, which pass through more threads and
// wake-ups on each side; what travels on it is the same as in the user messages it replaces.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/direct_call/direct_call_frames.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

// What one peer may make the shell hold or do at once. The peer is a web process, which may be
// compromised: it can send calls as fast as it likes and never read a reply.
struct DirectCallLimits {
  // No call is read while the replies not yet taken by the peer hold this many bytes or more,
  // or this many calls are still being answered; reading goes on once both are below again.
  // One reply may take the writer past its limit by its own size (kMaxSocketReplyBytes).
  std::size_t mostQueuedReplyBytes = std::size_t{64} << 20;
  std::size_t mostCallsInFlight = 4096;
  // A read of the socket takes at most this many calls, and this many bytes from the
  // socket, before the main loop serves everything else once; then it goes on.
  std::size_t mostCallsPerTurn = 64;
  std::size_t mostBytesPerTurn = std::size_t{1} << 20;
  // Scripts, events and channel messages for the page are dropped while what it has not
  // taken yet (replies too) holds this many bytes or more: a page that never reads cannot
  // make the shell hold more.
  std::size_t mostQueuedPushBytes = std::size_t{64} << 20;
};

class DirectCallSocket : public std::enable_shared_from_this<DirectCallSocket> {
 public:
  // A call's text, its raw payload when it has one, and its replier.
  using CallHandler =
      std::function<void(const char* text, std::size_t length,
                         std::optional<std::vector<std::uint8_t>> body, MessageReplier)>;

  // Takes `fd` (a connected stream socket) and watches it on the main loop. A peer that breaks
  // the framing or sends a call over `maxCallBytes` is cut off.
  static std::shared_ptr<DirectCallSocket> open(GtkEventLoop& loop, int fd,
                                                std::size_t maxCallBytes, CallHandler handler,
                                                DirectCallLimits limits = {});
  ~DirectCallSocket();
  DirectCallSocket(const DirectCallSocket&) = delete;
  DirectCallSocket& operator=(const DirectCallSocket&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Main thread only. No call is handed on after it, also not one that already arrived.
  void close();
  // Main thread only. Each call's reply, once; dropped once the socket is closed.
  void reply(std::uint32_t id, const std::string& text, std::vector<std::uint8_t> bytes);

  // Main thread only. Sends the page's top document a script, event or channel message
  // (page_push_wire.h) in order with the replies, for the document at `place`
  // ("protocol//host"). False when it cannot go this way: the socket is closed, the peer has
  // not said which document it shows (for an event or channel message), or the frame is too
  // large. One over mostQueuedPushBytes is dropped (and reported), which counts as sent.
  bool push(char kind, std::string_view place, std::string_view body,
            std::vector<std::uint8_t> bytes = {});

  // Bytes of replies the peer has not taken yet, and calls handed on and not answered yet.
  std::size_t queuedReplyBytes() const { return writer_.queued(); }
  std::size_t callsInFlight() const { return callsInFlight_; }

 private:
  DirectCallSocket(GtkEventLoop& loop, int fd, std::size_t maxCallBytes, CallHandler handler,
                   DirectCallLimits limits);
  static gboolean onReady(gint fd, GIOCondition condition, gpointer data);
  static gboolean onTurn(gpointer data);
  bool overLimits();
  void readCalls();
  void noteDocument(const std::string& text);
  void continueNextTurn();
  void resumeWhenBelowLimits();
  void flush();
  void send();
  void watch();

  GtkEventLoop& loop_;
  int fd_;
  CallHandler handler_;
  DirectCallLimits limits_;
  direct_call::FrameReader reader_;
  direct_call::FrameWriter writer_;
  // Replies and pushes of one loop turn leave together.
  direct_call::TurnJoin turn_{[this] { flush(); }};
  std::size_t callsInFlight_ = 0;
  guint source_ = 0;
  GIOCondition watched_ = static_cast<GIOCondition>(0);
  guint nextTurn_ = 0;     // a read that spent its budget goes on from here
  bool heldBack_ = false;  // no reading until the peer took replies or calls were answered
  bool hungUp_ = false;    // the peer hung up while no read was due: the next read finds it
  bool reading_ = false;   // calls are being read, and commands run from the read
  // The number the peer gave its top document, once it said.
  std::optional<std::uint64_t> document_;
  bool droppingPushes_ = false;  // reported once for each run of drops
};

}  // namespace tesvine::platform::gtk
