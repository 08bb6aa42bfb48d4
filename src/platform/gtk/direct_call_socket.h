#pragma once
// The shell's end of the socket that a page's web-process module sends its direct calls on.
// It is a shorter way than the engine's own messages, which pass through more threads and
// wake-ups on each side; what travels on it is the same as in the user messages it replaces.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/direct_call_frames.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/native_web_view.h"

namespace tesvine::platform::gtk {

class DirectCallSocket : public std::enable_shared_from_this<DirectCallSocket> {
 public:
  // A call's text, its raw payload when it has one, and its replier.
  using CallHandler =
      std::function<void(const char* text, std::size_t length,
                         std::optional<std::vector<std::uint8_t>> body, MessageReplier)>;

  // Takes `fd` (a connected stream socket) and watches it on the main loop. A peer that breaks
  // the framing or sends a call over `maxCallBytes` is cut off.
  static std::shared_ptr<DirectCallSocket> open(GtkEventLoop& loop, int fd,
                                                std::size_t maxCallBytes, CallHandler handler);
  ~DirectCallSocket();
  DirectCallSocket(const DirectCallSocket&) = delete;
  DirectCallSocket& operator=(const DirectCallSocket&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Main thread only. No call is handed on after it, also not one that already arrived.
  void close();
  // Main thread only. Dropped once the socket is closed.
  void reply(std::uint32_t id, const std::string& text, const std::vector<std::uint8_t>& bytes);

 private:
  DirectCallSocket(GtkEventLoop& loop, int fd, std::size_t maxCallBytes, CallHandler handler);
  static gboolean onReady(gint fd, GIOCondition condition, gpointer data);
  void readCalls();
  void flush();
  void watch();

  GtkEventLoop& loop_;
  int fd_;
  CallHandler handler_;
  direct_call::FrameReader reader_;
  direct_call::FrameWriter writer_;
  guint source_ = 0;
  bool watchingWrites_ = false;
};

}  // namespace tesvine::platform::gtk
