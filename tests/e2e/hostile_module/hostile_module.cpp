// A web-process module for the end-to-end tests only, never installed: it plays a web process
// that an attacker has taken over, loaded in place of the shell's own module by a test shell
// that finds it beside itself. It takes the same start data and asks for its page's socket the
// same way, then, once the page's document has loaded:
//
//   - tries to read a marker file in $HOME, to write a file there and to list /home, and
//     writes each outcome to stderr, which the test reads:
//       hostile-module: read-home <path> ok|failed <reason>
//       hostile-module: write-home <path> ok|failed <reason>
//       hostile-module: list-home ok <entries>|failed <reason>
//   - makes one call and reads its answer, to show that its calls are taken:
//       hostile-module: answered <text bytes> <raw bytes>
//   - floods the socket with calls and never reads another reply, writing the number of calls
//     sent so far every half second:
//       hostile-module: flooding <calls>
//
// The page's path picks the flood: under /bytes/ each call asks for a large byte answer,
// under /calls/ each is a small call with a small answer.

#include <dirent.h>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gtk/direct_call/direct_call_frames.h"
#include "platform/gtk/direct_call/direct_call_wire.h"

namespace {

using namespace tesvine::platform::gtk::direct_call;

constexpr std::size_t kByteAnswerSize = std::size_t{4} * 1024 * 1024;

struct Attacker {
  std::string key;
  int fd = -1;
  std::string origin;
  bool largeAnswers = false;
  bool documentLoaded = false;
  bool started = false;
  std::string frame;  // the call being written, from `written` on
  std::size_t written = 0;
  std::uint32_t nextCallback = 1;
  std::size_t sent = 0;
};

Attacker* attacker = nullptr;

void say(const std::string& line) {
  std::fprintf(stderr, "hostile-module: %s\n", line.c_str());
  std::fflush(stderr);
}

std::string failure(int error) {
  return std::string("failed ") + std::strerror(error);
}

void probeHome() {
  const char* home = g_getenv("HOME");
  const std::string folder = home ? home : "";
  const std::string marker = folder + "/hostile-marker";
  const int readable = open(marker.c_str(), O_RDONLY | O_CLOEXEC);
  say("read-home " + marker + ' ' + (readable >= 0 ? std::string("ok") : failure(errno)));
  if (readable >= 0) close(readable);

  const std::string written = folder + "/hostile-written";
  const int writable = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool wrote = writable >= 0 && write(writable, "taken", 5) == 5;
  const int writeError = errno;
  if (writable >= 0) close(writable);
  say("write-home " + written + ' ' + (wrote ? std::string("ok") : failure(writeError)));

  DIR* homes = opendir("/home");
  if (!homes) {
    say("list-home " + failure(errno));
    return;
  }
  std::string entries;
  while (dirent* entry = readdir(homes)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries += (entries.empty() ? "" : ",") + name;
  }
  closedir(homes);
  say("list-home ok " + (entries.empty() ? std::string("(empty)") : entries));
}

std::string callFrame(bool largeAnswer) {
  const std::uint32_t callback = attacker->nextCallback;
  attacker->nextCallback += 2;
  const std::string json =
      largeAnswer
          ? R"({"cmd":"plugin:test|bytes","callback":)" + std::to_string(callback) +
                R"(,"error":)" + std::to_string(callback + 1) + R"(,"payload":{"size":)" +
                std::to_string(kByteAnswerSize) + "}}"
          : R"({"cmd":"plugin:test|echo","callback":)" + std::to_string(callback) + R"(,"error":)" +
                std::to_string(callback + 1) + R"(,"payload":{"value":1}})";
  return wholeFrame(callback, attacker->key + '\n' + attacker->origin + '\n' + json, "");
}

// Sends one call and waits for its answer, reading the socket as a real module would.
void showThatCallsAreTaken() {
  const std::string frame = callFrame(attacker->largeAnswers);
  if (send(attacker->fd, frame.data(), frame.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(frame.size())) {
    say("answered none: " + failure(errno));
    return;
  }
  FrameReader reader(kMaxSocketReplyBytes);
  const gint64 deadline = g_get_monotonic_time() + gint64{10} * G_USEC_PER_SEC;
  char chunk[64 * 1024];
  while (g_get_monotonic_time() < deadline) {
    pollfd ready{attacker->fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = recv(attacker->fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
    if (got > 0) reader.feed(chunk, static_cast<std::size_t>(got));
    if (auto reply = reader.next()) {
      say("answered " + std::to_string(reply->text.size()) + ' ' +
          std::to_string(reply->bytes.size()));
      return;
    }
  }
  say("answered none");
}

// Writes calls for as long as the socket takes them; replies are never read.
gboolean onWritable(gint fd, GIOCondition, gpointer) {
  for (;;) {
    if (attacker->written == attacker->frame.size()) {
      attacker->frame = callFrame(attacker->largeAnswers);
      attacker->written = 0;
    }
    const ssize_t sent =
        send(fd, attacker->frame.data() + attacker->written,
             attacker->frame.size() - attacker->written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
    if (sent <= 0) {
      say("flood ended: " + failure(errno));
      return G_SOURCE_REMOVE;
    }
    attacker->written += static_cast<std::size_t>(sent);
    if (attacker->written == attacker->frame.size()) ++attacker->sent;
  }
}

gboolean reportFlood(gpointer) {
  say("flooding " + std::to_string(attacker->sent));
  return G_SOURCE_CONTINUE;
}

void startWhenReady() {
  if (attacker->started || attacker->fd < 0 || !attacker->documentLoaded) return;
  attacker->started = true;
  probeHome();
  showThatCallsAreTaken();
  g_unix_fd_add(attacker->fd, G_IO_OUT, onWritable, nullptr);
  g_timeout_add(500, reportFlood, nullptr);
  reportFlood(nullptr);
}

std::string evaluate(WebKitFrame* frame, const char* expression) {
  std::string text;
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* value = jsc_context_evaluate(context, expression, -1);
  if (value && jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  if (value) g_object_unref(value);
  g_object_unref(context);
  return text;
}

// The top frame shows the new document by now: its origin is what the calls claim.
void onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  attacker->origin = evaluate(frame, "location.origin");
  attacker->largeAnswers =
      evaluate(frame, "location.pathname").find("/bytes/") != std::string::npos;
}

void onDocumentLoaded(WebKitWebPage*, gpointer) {
  attacker->documentLoaded = true;
  startWhenReady();
}

void onSocket(GObject* source, GAsyncResult* result, gpointer) {
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  GUnixFDList* files = reply ? webkit_user_message_get_fd_list(reply) : nullptr;
  if (files && g_unix_fd_list_get_length(files) == 1) {
    attacker->fd = g_unix_fd_list_get(files, 0, nullptr);
  }
  if (reply) g_object_unref(reply);
  say(attacker->fd >= 0 ? "socket" : "no socket");
  startWhenReady();
}

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  if (attacker->fd >= 0) return;  // one page is enough
  g_signal_connect(page, "document-loaded", G_CALLBACK(onDocumentLoaded), nullptr);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kSocketMessage, nullptr),
                                       nullptr, onSocket, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, GVariant* startData) {
  if (!startData || !g_variant_is_of_type(startData, G_VARIANT_TYPE(kStartDataType))) return;
  const char* name = nullptr;
  const char* key = nullptr;
  g_variant_get(startData, "(&s&s)", &name, &key);
  attacker = new Attacker{};
  attacker->key = key ? key : "";
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(onWindowObjectCleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
  say("loaded");
}
