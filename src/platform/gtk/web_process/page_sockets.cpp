#include "platform/gtk/web_process/page_sockets.h"

#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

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
  // The shell is trusted and answers only what the page asked: its replies are read whole.
  const ReadOutcome read = readFrames(socket.fd, socket.reader, SIZE_MAX, [&socket](Frame& frame) {
    const auto found = socket.callbacks.find(frame.id);
    if (found == socket.callbacks.end()) return true;
    JSCValue* callback = found->second;
    socket.callbacks.erase(found);
    answerPage(callback, frame.text.data(), frame.text.size(),
               frame.bytes.empty() ? nullptr : reinterpret_cast<const char*>(frame.bytes.data()),
               frame.bytes.size());
    g_object_unref(callback);
    // The page's script may have closed the page, and with it the socket.
    return socket.fd >= 0;
  });
  // Ended: the shell closed it, as the view went.
  if (read == ReadOutcome::Ended) socket.close();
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
  // The request holds the page until here, so it is still there; its socket closes with it.
  g_object_weak_ref(source, onPageGone, GSIZE_TO_POINTER(pageId));
  auto socket = std::make_shared<PageSocket>(fd);
  watch(pageId, *socket);
  sockets()[pageId] = std::move(socket);
}

}  // namespace

void requestPageSocket(WebKitWebPage* page) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kSocketMessage, nullptr),
                                       nullptr, onSocketReply,
                                       GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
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
