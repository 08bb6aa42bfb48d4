#include "platform/gtk/direct_call_socket.h"

#include <glib-unix.h>
#include <unistd.h>

#include "platform/gtk/main_thread_replier.h"

namespace tesvine::platform::gtk {
namespace {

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
    if (auto socket = target_.socket.lock()) socket->reply(target_.id, text, bytes);
  }

 private:
  GtkEventLoop& loop_;
  Target target_;
  bool answered_ = false;
};

}  // namespace

std::shared_ptr<DirectCallSocket> DirectCallSocket::open(GtkEventLoop& loop, int fd,
                                                         std::size_t maxCallBytes,
                                                         CallHandler handler) {
  std::shared_ptr<DirectCallSocket> socket(
      new DirectCallSocket(loop, fd, maxCallBytes, std::move(handler)));
  socket->watch();
  return socket;
}

DirectCallSocket::DirectCallSocket(GtkEventLoop& loop, int fd, std::size_t maxCallBytes,
                                   CallHandler handler)
    : loop_(loop), fd_(fd), handler_(std::move(handler)), reader_(maxCallBytes) {}

DirectCallSocket::~DirectCallSocket() {
  close();
}

void DirectCallSocket::close() {
  if (source_ != 0) {
    g_source_remove(source_);
    source_ = 0;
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
  if (condition & G_IO_OUT) self->flush();
  if (self->isOpen() && (condition & (G_IO_IN | G_IO_HUP | G_IO_ERR))) self->readCalls();
  return G_SOURCE_CONTINUE;
}

void DirectCallSocket::readCalls() {
  const bool open = direct_call::readFrames(fd_, reader_, [this](direct_call::Frame& frame) {
    auto pending = PendingSocketReply::Target{weak_from_this(), frame.id};
    std::optional<std::vector<std::uint8_t>> body;
    if (!frame.bytes.empty()) body = std::move(frame.bytes);
    loop_.guard([&] {
      handler_(frame.text.data(), frame.text.size(), std::move(body),
               makeMainThreadReplier<PendingSocketReply>(loop_, std::move(pending)));
    });
    return isOpen();
  });
  // Ended: the web process went, the socket failed, or the peer broke the framing.
  if (!open) close();
}

void DirectCallSocket::reply(std::uint32_t id, const std::string& text,
                             const std::vector<std::uint8_t>& bytes) {
  loop_.assertMainThread();
  if (!isOpen()) return;
  writer_.push(direct_call::wholeFrame(
      id, text, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  flush();
}

void DirectCallSocket::flush() {
  if (!writer_.writeTo(fd_)) {
    close();
    return;
  }
  // What the socket did not take yet goes when it can take more.
  const bool waiting = !writer_.empty();
  if (waiting == watchingWrites_) return;
  watchingWrites_ = waiting;
  watch();
}

// The source holds the socket weakly: the view that owns it may drop it at any time.
void DirectCallSocket::watch() {
  if (source_ != 0) g_source_remove(source_);
  const auto condition =
      static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR | (watchingWrites_ ? G_IO_OUT : 0));
  source_ = g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd_, condition, onReady,
      new std::weak_ptr<DirectCallSocket>(weak_from_this()),
      [](gpointer data) { delete static_cast<std::weak_ptr<DirectCallSocket>*>(data); });
}

}  // namespace tesvine::platform::gtk
