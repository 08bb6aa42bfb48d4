#include "platform/gtk/web_process/page_sockets.h"

#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/gtk/direct_call/direct_call_frames.h"
#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/direct_call/page_push_wire.h"
#include "platform/gtk/web_process/page_answer.h"
#include "platform/gtk/web_process/page_documents.h"
#include "platform/gtk/web_process/page_values.h"

namespace tesvine::platform::gtk::web_process {
namespace {

using namespace direct_call;

struct PageSocket {
  PageSocket(guint64 page, int descriptor)
      : pageId(page),
        fd(descriptor),
        reader(kMaxSocketReplyBytes,
               [this](const Frame& head, std::size_t length) { return placeBytes(head, length); }) {
  }
  ~PageSocket() { close(); }
  PageSocket(const PageSocket&) = delete;
  PageSocket& operator=(const PageSocket&) = delete;

  // The callbacks of calls still on their way are let go without running, as when the view
  // goes: the shell closes the socket only then.
  void close() {
    if (source != 0) g_source_remove(source);
    source = 0;
    if (fd >= 0) ::close(fd);
    fd = -1;
    callbacks.clear();
    incoming.reset();
    pushes.clear();
  }

  // A reply's bytes go straight into a buffer made for them in the world of the callback
  // that gets them; a reply nobody waits for has its bytes read and dropped.
  std::uint8_t* placeBytes(const Frame& head, std::size_t length) {
    incoming.reset();
    std::uint8_t* data = nullptr;
    incomingId = head.id;
    if (head.id == kPushId) {
      incoming = pushBuffer(pageId, head, length, &data);
      return incoming ? data : nullptr;
    }
    const auto found = callbacks.find(head.id);
    if (found == callbacks.end()) return nullptr;
    JSContextRef context = found->second.context();
    incoming = HeldObject(context, newPageBuffer(context, length, &data));
    return incoming ? data : nullptr;
  }
  void flushWaiting();

  guint64 pageId;
  int fd;
  guint source = 0;
  bool watchingWrites = false;
  // The watch runs, and page script from it: a nested loop must not run it again.
  bool dispatching = false;
  bool removedWhileNested = false;
  // The buffer the bytes of the reply to `incomingId` are being received into.
  HeldObject incoming;
  std::uint32_t incomingId = 0;
  FrameReader reader;
  FrameWriter writer;
  // The calls one turn of the page's script makes leave together (flush() below).
  TurnJoin turn{[this] { flushWaiting(); }};
  std::unordered_map<std::uint32_t, HeldObject> callbacks;
  std::uint32_t nextId = 1;
  // The events, channel messages and replies of the read under way not handed over yet.
  PushRun pushes;
};

// By page id. Everything here runs on the web process's main thread.
std::unordered_map<guint64, std::shared_ptr<PageSocket>>& sockets() {
  static auto* all = new std::unordered_map<guint64, std::shared_ptr<PageSocket>>();
  return *all;
}

gboolean onReady(gint fd, GIOCondition condition, gpointer data);

void watch(guint64 pageId, PageSocket& socket) {
  if (socket.source != 0) g_source_remove(socket.source);
  const auto condition = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR |
                                                   (socket.watchingWrites ? G_IO_OUT : 0));
  socket.source =
      watchSocket(socket.fd, condition, G_PRIORITY_DEFAULT, onReady, new guint64(pageId),
                  [](gpointer data) { delete static_cast<guint64*>(data); });
}

void flush(guint64 pageId, PageSocket& socket) {
  socket.turn.settled();
  if (socket.fd < 0) return;
  if (!socket.writer.writeTo(socket.fd)) {
    socket.close();
    return;
  }
  // What the socket did not take yet goes when it can take more.
  const bool waiting = !socket.writer.empty();
  if (waiting == socket.watchingWrites) return;
  socket.watchingWrites = waiting;
  watch(pageId, socket);
}

void PageSocket::flushWaiting() {
  flush(pageId, *this);
}

// What was just queued goes now, or with the rest of the turn's frames at its end; or, once
// the socket was found full, when it can take more (its watch tells).
void sendQueued(guint64 pageId, PageSocket& socket) {
  if (socket.writer.full()) return;
  if (!socket.turn.wait(socket.writer.queued())) flush(pageId, socket);
}

// Hands over the pushes and replies held so far. The socket is not read while several are:
// what a nested loop of the page would read there would overtake the rest of the run. It is
// taken out of the loop for the run, which costs the loop a wake-up when it is put back, and
// that turn keeps the web process awake for the shell's next frame: a page that sends a call
// from a run gets its answer sooner so (an emit to its own listener, 42 against 48 us).
void deliverPushes(PageSocket& socket) {
  if (socket.pushes.empty()) return;
  if (socket.pushes.texts.size() == 1) {
    deliverRun(socket.pageId, socket.pushes);
    return;
  }
  if (socket.source != 0) g_source_remove(socket.source);
  socket.source = 0;
  deliverRun(socket.pageId, socket.pushes);
  if (socket.fd >= 0) watch(socket.pageId, socket);
}

void readReplies(PageSocket& socket) {
  // The shell is trusted and answers only what the page asked: its replies are read whole.
  const ReadOutcome read = readFrames(socket.fd, socket.reader, SIZE_MAX, [&socket](Frame& frame) {
    // The buffer a frame's bytes were received into, which its receiver owns from here.
    HeldObject buffer;
    if (socket.incoming && socket.incomingId == frame.id) buffer = std::move(socket.incoming);
    if (frame.id == kPushId) {
      if (!holdPush(socket.pageId, socket.pushes, frame, buffer)) {
        deliverPushes(socket);
        if (socket.fd >= 0) takePush(socket.pageId, frame, buffer);
      }
      return socket.fd >= 0;
    }
    const auto found = socket.callbacks.find(frame.id);
    if (found == socket.callbacks.end()) return true;
    const HeldObject callback = std::move(found->second);
    socket.callbacks.erase(found);
    // Most replies go with the pushes around them, to the bridge's own answer function.
    if (holdAnswer(socket.pageId, socket.pushes, frame, buffer, callback)) return true;
    // What the shell sent before an answer reaches the page before it.
    deliverPushes(socket);
    if (socket.fd < 0) return false;
    answerPage(callback, frame.text, true, buffer.get());
    // The page's script may have closed the page, and with it the socket.
    return socket.fd >= 0;
  });
  deliverPushes(socket);
  // Ended: the shell closed it, as the view went.
  if (read == ReadOutcome::Ended || socket.fd < 0) {
    socket.close();
    return;
  }
  // The calls the page made from the answers and deliveries read here go now, together.
  if (socket.turn.waiting()) flush(socket.pageId, socket);
}

gboolean onReady(gint, GIOCondition condition, gpointer data) {
  const guint64 pageId = *static_cast<guint64*>(data);
  const auto found = sockets().find(pageId);
  if (found == sockets().end()) return G_SOURCE_REMOVE;
  // Held while the page's script runs from here.
  const std::shared_ptr<PageSocket> socket = found->second;
  if (socket->dispatching) {
    // A loop nested in the page's script that this watch runs: the socket is out of the loop
    // until that script returns.
    socket->source = 0;
    socket->removedWhileNested = true;
    return G_SOURCE_REMOVE;
  }
  socket->dispatching = true;
  if (socket->fd >= 0 && (condition & G_IO_OUT)) flush(pageId, *socket);
  if (socket->fd >= 0 && (condition & (G_IO_IN | G_IO_HUP | G_IO_ERR))) readReplies(*socket);
  socket->dispatching = false;
  if (socket->removedWhileNested) {
    socket->removedWhileNested = false;
    if (socket->fd >= 0) watch(pageId, *socket);
  }
  if (socket->fd >= 0) return G_SOURCE_CONTINUE;
  const auto still = sockets().find(pageId);
  if (still != sockets().end() && still->second == socket) sockets().erase(still);
  return G_SOURCE_REMOVE;
}

void onPageGone(gpointer data, GObject*) {
  const auto pageId = static_cast<guint64>(GPOINTER_TO_SIZE(data));
  const auto found = sockets().find(pageId);
  if (found == sockets().end()) return;
  const std::shared_ptr<PageSocket> socket = found->second;
  sockets().erase(found);
  socket->close();
}

// What the socket may hold of the page's writes (the system keeps it within its own limit).
constexpr int kSendBufferBytes = 4 << 20;

void onSocketReply(GObject* source, GAsyncResult* result, gpointer data) {
  const auto pageId = static_cast<guint64>(GPOINTER_TO_SIZE(data));
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  GUnixFDList* files = reply ? webkit_user_message_get_fd_list(reply) : nullptr;
  const int fd =
      files && g_unix_fd_list_get_length(files) == 1 ? g_unix_fd_list_get(files, 0, nullptr) : -1;
  if (reply) g_object_unref(reply);
  if (fd < 0) return;  // the view takes no direct calls
  // The request holds the page until here, so it is still there; its socket closes with it.
  g_object_weak_ref(source, onPageGone, GSIZE_TO_POINTER(pageId));
  // An upload is written from the page's buffer while the page waits: the more of it the
  // socket takes at once, the fewer times the page waits for the shell to read.
  int sendBufferBytes = kSendBufferBytes;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
  auto socket = std::make_shared<PageSocket>(pageId, fd);
  watch(pageId, *socket);
  sockets()[pageId] = std::move(socket);
  // The document shown before the socket came is the one the shell's frames are for now.
  if (const auto number = currentDocument(pageId)) noteDocumentOnPageSocket(pageId, *number);
}

// Below this a call's bytes are copied behind its text; above, they are sent from the page's
// own buffer.
constexpr std::size_t kCopiedBodyBytes = std::size_t{64} * 1024;
// How long a call's bytes may wait for the shell to take them before what is left is copied
// and sent later: the shell reads its calls on a busy main loop, and may hold a peer back
// while that does not take its replies, which it does not do while it waits here.
constexpr int kLongestWaitMs = 250;

// Sends `frame` and `body` behind what is queued. The page's buffer is ours only while its
// script does not run, so its bytes go now, written from where they are; whatever the
// shell has not taken by the deadline is copied into the queue. False when the socket failed.
bool sendFromPlace(PageSocket& socket, std::string frame, std::string_view body) {
  if (!socket.writer.writeTo(socket.fd)) return false;
  std::size_t headSent = 0;
  std::size_t bodySent = 0;
  const gint64 deadline = g_get_monotonic_time() + gint64{kLongestWaitMs} * 1000;
  while (socket.writer.empty() && bodySent < body.size()) {
    iovec pieces[2];
    std::size_t count = 0;
    if (headSent < frame.size()) {
      pieces[count++] = {frame.data() + headSent, frame.size() - headSent};
    }
    pieces[count++] = {const_cast<char*>(body.data()) + bodySent, body.size() - bodySent};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = count;
    const ssize_t sent = ::sendmsg(socket.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (sent > 0) {
      std::size_t left = static_cast<std::size_t>(sent);
      const std::size_t ofHead = std::min(left, frame.size() - headSent);
      headSent += ofHead;
      bodySent += left - ofHead;
      continue;
    }
    const gint64 now = g_get_monotonic_time();
    if (now >= deadline) break;
    pollfd ready{socket.fd, POLLOUT, 0};
    const int waited = ::poll(&ready, 1, static_cast<int>((deadline - now + 999) / 1000));
    if (waited < 0 && errno != EINTR) return false;
    if (waited > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  if (bodySent == body.size() && headSent == frame.size()) return true;
  std::string rest = frame.substr(headSent);
  rest.append(body.substr(bodySent));
  socket.writer.push(std::move(rest));
  return true;
}

}  // namespace

void requestPageSocket(WebKitWebPage* page) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kSocketMessage, nullptr),
                                       nullptr, onSocketReply,
                                       GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
}

void noteDocumentOnPageSocket(guint64 pageId, std::uint64_t number) {
  const auto found = sockets().find(pageId);
  if (found == sockets().end() || found->second->fd < 0) return;
  const std::string text = std::to_string(number);
  found->second->writer.push(wholeFrame(kPushId, text, std::string_view()));
  sendQueued(pageId, *found->second);
}

bool sendOnPageSocket(guint64 pageId, std::string& frame, std::string_view body,
                      JSContextRef context, JSObjectRef callback) {
  const auto found = sockets().find(pageId);
  if (found == sockets().end() || found->second->fd < 0 || frame.size() < kFrameHeaderBytes) {
    return false;
  }
  PageSocket& socket = *found->second;
  const std::size_t length = frame.size() - kFrameHeaderBytes;
  if (length > kMaxSocketCallTextBytes || body.size() > kMaxSocketCallBodyBytes) return false;
  std::uint32_t id = socket.nextId++;
  if (id == kPushId) id = socket.nextId++;
  const std::string header = frameHeader(id, length, body.size());
  frame.replace(0, kFrameHeaderBytes, header);
  socket.callbacks[id] = HeldObject(context, callback);
  if (body.size() < kCopiedBodyBytes) {
    frame.append(body);
    socket.writer.push(std::move(frame));
    sendQueued(pageId, socket);
  } else if (!sendFromPlace(socket, std::move(frame), body)) {
    socket.close();
  } else {
    flush(pageId, socket);
  }
  // A socket that failed just now let go of the callback: the call takes the other way.
  return socket.fd >= 0;
}

}  // namespace tesvine::platform::gtk::web_process
