#include "platform/gtk/web_process/page_sockets.h"

#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/gtk/direct_call_frames.h"
#include "platform/gtk/direct_call_wire.h"
#include "platform/gtk/web_process/page_answer.h"

namespace tesvine::platform::gtk::web_process {
namespace {

using namespace direct_call;

struct PageSocket {
  explicit PageSocket(int descriptor) : fd(descriptor) {}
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
    for (const auto& [id, callback] : callbacks) g_object_unref(callback);
    callbacks.clear();
  }

  int fd;
  guint source = 0;
  bool watchingWrites = false;
  FrameReader reader{kMaxSocketReplyBytes};
  FrameWriter writer;
  std::unordered_map<std::uint32_t, JSCValue*> callbacks;
  std::uint32_t nextId = 1;
};

// By page id. Everything here runs on the web process's main thread.
std::unordered_map<guint64, std::shared_ptr<PageSocket>>& sockets() {
  static auto* all = new std::unordered_map<guint64, std::shared_ptr<PageSocket>>();
  return *all;
}

std::unordered_set<guint64>& livePages() {
  static auto* all = new std::unordered_set<guint64>();
  return *all;
}

gboolean onReady(gint fd, GIOCondition condition, gpointer data);

void watch(guint64 pageId, PageSocket& socket) {
  if (socket.source != 0) g_source_remove(socket.source);
  const auto condition = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR |
                                                   (socket.watchingWrites ? G_IO_OUT : 0));
  socket.source =
      g_unix_fd_add_full(G_PRIORITY_DEFAULT, socket.fd, condition, onReady, new guint64(pageId),
                         [](gpointer data) { delete static_cast<guint64*>(data); });
}

void flush(guint64 pageId, PageSocket& socket) {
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

void readReplies(PageSocket& socket) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::recv(socket.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {  // the shell closed it: the view went
      socket.close();
      return;
    }
    socket.reader.feed(chunk, static_cast<std::size_t>(got));
    while (auto frame = socket.reader.next()) {
      const auto found = socket.callbacks.find(frame->id);
      if (found == socket.callbacks.end()) continue;
      JSCValue* callback = found->second;
      socket.callbacks.erase(found);
      answerPage(
          callback, frame->text.data(), frame->text.size(),
          frame->bytes.empty() ? nullptr : reinterpret_cast<const char*>(frame->bytes.data()),
          frame->bytes.size());
      g_object_unref(callback);
      // The page's script may have closed the page, and with it the socket.
      if (socket.fd < 0) return;
    }
    if (socket.reader.broken()) {
      socket.close();
      return;
    }
  }
}

gboolean onReady(gint, GIOCondition condition, gpointer data) {
  const guint64 pageId = *static_cast<guint64*>(data);
  const auto found = sockets().find(pageId);
  if (found == sockets().end()) return G_SOURCE_REMOVE;
  // Held while the page's script runs from here.
  const std::shared_ptr<PageSocket> socket = found->second;
  if (socket->fd >= 0 && (condition & G_IO_OUT)) flush(pageId, *socket);
  if (socket->fd >= 0 && (condition & (G_IO_IN | G_IO_HUP | G_IO_ERR))) readReplies(*socket);
  if (socket->fd >= 0) return G_SOURCE_CONTINUE;
  const auto still = sockets().find(pageId);
  if (still != sockets().end() && still->second == socket) sockets().erase(still);
  return G_SOURCE_REMOVE;
}

void onPageGone(gpointer data, GObject*) {
  const auto pageId = static_cast<guint64>(GPOINTER_TO_SIZE(data));
  livePages().erase(pageId);
  const auto found = sockets().find(pageId);
  if (found == sockets().end()) return;
  const std::shared_ptr<PageSocket> socket = found->second;
  sockets().erase(found);
  socket->close();
}

void onSocketReply(GObject* source, GAsyncResult* result, gpointer data) {
  const auto pageId = static_cast<guint64>(GPOINTER_TO_SIZE(data));
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  GUnixFDList* files = reply ? webkit_user_message_get_fd_list(reply) : nullptr;
  const int fd =
      files && g_unix_fd_list_get_length(files) == 1 ? g_unix_fd_list_get(files, 0, nullptr) : -1;
  if (reply) g_object_unref(reply);
  if (fd < 0) return;  // the view takes no direct calls
  if (!livePages().contains(pageId)) {
    ::close(fd);
    return;
  }
  auto socket = std::make_shared<PageSocket>(fd);
  watch(pageId, *socket);
  sockets()[pageId] = std::move(socket);
}

}  // namespace

void requestPageSocket(WebKitWebPage* page) {
  const guint64 pageId = webkit_web_page_get_id(page);
  if (!livePages().insert(pageId).second) return;
  g_object_weak_ref(G_OBJECT(page), onPageGone, GSIZE_TO_POINTER(pageId));
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kSocketMessage, nullptr),
                                       nullptr, onSocketReply, GSIZE_TO_POINTER(pageId));
}

bool sendOnPageSocket(guint64 pageId, const std::string& head, GBytes* call, std::string_view body,
                      JSCValue* callback) {
  const auto found = sockets().find(pageId);
  if (found == sockets().end() || found->second->fd < 0) return false;
  PageSocket& socket = *found->second;
  gsize callLength = 0;
  const auto* callBytes = static_cast<const char*>(g_bytes_get_data(call, &callLength));
  const std::size_t length = head.size() + callLength;
  if (length > kMaxSocketCallTextBytes || body.size() > kMaxSocketCallBodyBytes) return false;
  const std::uint32_t id = socket.nextId++;
  std::string frame = frameHeader(id, length, body.size());
  frame.reserve(frame.size() + length + body.size());
  frame.append(head);
  if (callLength > 0) frame.append(callBytes, callLength);
  frame.append(body);
  socket.writer.push(std::move(frame));
  socket.callbacks[id] = JSC_VALUE(g_object_ref(callback));
  flush(pageId, socket);
  // A socket that failed just now let go of the callback: the call takes the other way.
  return socket.fd >= 0;
}

}  // namespace tesvine::platform::gtk::web_process
