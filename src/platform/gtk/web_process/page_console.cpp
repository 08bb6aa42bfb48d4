/*
 * Relays a page's console messages to its view, at a limited rate. Setting up a page attaches a
 * relay to it, listens for messages and asks the view whether it wants them. Until the answer
 * comes, messages are held; a yes sends them in order and lets later ones go straight out, while a
 * no drops them and ignores the rest.
 */
#include "platform/gtk/web_process/page_console.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gtk/development/page_console_wire.h"

namespace tesvine::platform::gtk::web_process {
namespace {

using namespace tesvine::platform::gtk::page_console;

// Source and level are sent as the engine's bare numbers, so these must match the wire's values or
// the build stops.
static_assert(WEBKIT_CONSOLE_MESSAGE_SOURCE_JAVASCRIPT == kJavascript &&
              WEBKIT_CONSOLE_MESSAGE_SOURCE_NETWORK == kNetwork &&
              WEBKIT_CONSOLE_MESSAGE_SOURCE_CONSOLE_API == kConsoleApi &&
              WEBKIT_CONSOLE_MESSAGE_SOURCE_SECURITY == kSecurity &&
              WEBKIT_CONSOLE_MESSAGE_SOURCE_OTHER == kOther);
static_assert(WEBKIT_CONSOLE_MESSAGE_LEVEL_INFO == kInfo &&
              WEBKIT_CONSOLE_MESSAGE_LEVEL_LOG == kLog &&
              WEBKIT_CONSOLE_MESSAGE_LEVEL_WARNING == kWarning &&
              WEBKIT_CONSOLE_MESSAGE_LEVEL_ERROR == kError &&
              WEBKIT_CONSOLE_MESSAGE_LEVEL_DEBUG == kDebug);

enum class Wanted { Asking, Yes, No };

// One page's relay, owned by the page. A page that logs in a tight loop would otherwise keep
// the shell's main loop busy with messages it writes only a hundred of a second anyway.
struct Relay {
  Wanted wanted = Wanted::Asking;
  std::vector<GVariant*> held;  // until the view answers
  gint64 windowStart = 0;       // monotonic microseconds
  std::size_t inWindow = 0;
  // Messages dropped since the last one accepted; the next one carries the count.
  guint32 leftOut = 0;
};

void freeRelay(gpointer data) {
  auto* relay = static_cast<Relay*>(data);
  for (GVariant* message : relay->held) g_variant_unref(message);
  delete relay;
}

// Sent as bytes, not as a string variant, because the cut at `most` may fall inside a UTF-8
// character. Null text becomes an empty array.
GVariant* bytesVariant(const char* text, std::size_t most) {
  const std::size_t length = text ? std::min(std::strlen(text), most) : 0;
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text ? text : "", length, sizeof(char));
}

void send(WebKitWebPage* page, GVariant* parameters) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessage, parameters), nullptr,
                                       nullptr, nullptr);
}

void onConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer data) {
  auto* relay = static_cast<Relay*>(data);
  if (relay->wanted == Wanted::No) return;
  const gint64 now = g_get_monotonic_time();
  // A window starts with a message, not on a fixed beat: one opened at 5.0 s lasts until 6.0 s,
  // and a message at 6.3 s opens the next.
  if (now - relay->windowStart >= G_USEC_PER_SEC) {
    relay->windowStart = now;
    relay->inWindow = 0;
  }
  // Held messages count towards the rate too, and while the view has not answered the list has its
  // own limit.
  if (relay->inWindow >= kMostPerSecond ||
      (relay->wanted == Wanted::Asking && relay->held.size() >= kMostHeld)) {
    if (relay->leftOut < G_MAXUINT32) ++relay->leftOut;
    return;
  }
  ++relay->inWindow;
  // Sinking the floating reference makes it the relay's own, to keep in the list or to release
  // after sending.
  GVariant* parameters = g_variant_ref_sink(g_variant_new(
      "(uu@ay@ayuu)", static_cast<guint32>(webkit_console_message_get_source(message)),
      static_cast<guint32>(webkit_console_message_get_level(message)),
      bytesVariant(webkit_console_message_get_text(message), kMostTextBytes),
      bytesVariant(webkit_console_message_get_source_id(message), kMostTextBytes),
      static_cast<guint32>(webkit_console_message_get_line(message)), relay->leftOut));
  // Reset once the count is in a message: after 3 drops the next message says 3, and the one after
  // it 0.
  relay->leftOut = 0;
  if (relay->wanted == Wanted::Asking) {
    relay->held.push_back(parameters);
    return;
  }
  send(page, parameters);
  g_variant_unref(parameters);
}

// A view that relays nothing never handles the question, and the engine answers it with an
// error.
void onAnswer(GObject* source, GAsyncResult* result, gpointer) {
  auto* page = WEBKIT_WEB_PAGE(source);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(page, result, nullptr);
  // Looked up on the page under the key it was stored with; the relay is freed along with that
  // data.
  auto* relay = static_cast<Relay*>(g_object_get_data(G_OBJECT(page), kWantedMessage));
  if (relay) {
    relay->wanted = reply ? Wanted::Yes : Wanted::No;
    std::vector<GVariant*> held;
    held.swap(relay->held);
    for (GVariant* message : held) {
      if (reply) send(page, message);
      g_variant_unref(message);
    }
  }
  if (reply) g_object_unref(reply);
}

}  // namespace

void relayPageConsole(WebKitWebPage* page) {
  auto* relay = new Relay;
  // Stored and connected before the question goes out, so the answer finds the relay and messages
  // logged meanwhile are held.
  g_object_set_data_full(G_OBJECT(page), kWantedMessage, relay, freeRelay);
  g_signal_connect(page, "console-message-sent", G_CALLBACK(onConsoleMessage), relay);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kWantedMessage, nullptr),
                                       nullptr, onAnswer, nullptr);
}

}  // namespace tesvine::platform::gtk::web_process
