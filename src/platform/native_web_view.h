#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/http.h"

namespace tesvine::platform {

struct StartScript {
  std::string source;
  bool mainFrameOnly = true;
};

// For an engine that does not tell which frame posted a message: the message handler is
// reachable only from a script world of its own, which only the top document gets.
struct MessageRelay {
  std::string world;       // the script world's name
  std::string handler;     // the message handler, registered in that world only
  std::string pageScript;  // the page world's window.ipc, handing texts over to the world
  // Runs in the world; posts each text handed over behind a first line that holds the
  // document's origin as the world reads it (page script cannot change that), to which the
  // backend credits the message.
  std::string worldScript;
  // A second handler in the same world whose messages the host answers with a reply text
  // (WebViewEvents::messageWithReply); empty for none.
  std::string replyHandler;
  // For an engine that can carry calls straight from the page world to the host (a module
  // in its web process, which reads the sending document's origin itself): the name under
  // which the top document's page world finds the sending function, and the invoke key the
  // module signs calls with. Their answers arrive as messageWithReply, like the reply
  // handler's. Empty for none; calls then go through the reply handler.
  std::string directCall;
  std::string invokeKey;
};

// Answers one message posted to the relay's reply handler, or sent by the engine's direct-call
// function, with a text. At most once, from the main thread; a message left unanswered
// settles when the replier goes.
struct MessageReplier {
  MessageReplier() = default;
  // From any function of the answer's text (not from another replier, which is copied whole).
  template <typename Answer>
  requires(!std::is_same_v<std::remove_cvref_t<Answer>, MessageReplier> &&
           std::is_invocable_v<Answer&, std::string>) MessageReplier(Answer answer)
      : text(std::move(answer)) {}

  void operator()(std::string answer) const { text(std::move(answer)); }

  std::function<void(std::string text)> text;
  // Where the transport carries raw bytes (the direct-call function): answers with a text and
  // the bytes beside it, instead of `text`. Null elsewhere.
  std::function<void(std::string text, std::vector<std::uint8_t> bytes)> withBytes;
};

struct WebViewSettings {
  std::optional<std::string> userAgent;
  std::optional<Rgba> backgroundColor;
  bool transparent = false;
  bool javascriptEnabled = true;
  bool zoomHotkeysEnabled = false;
  bool devtools = false;
  bool incognito = false;
  // For an engine whose browser process takes arguments (WebView2): the record's own
  // arguments, and the proxy it names. The first web view of a profile folder decides both.
  std::optional<std::string> additionalBrowserArgs;
  std::optional<std::string> proxyUrl;
};

struct WebViewDescription {
  std::string label;
  std::string url;
  // Where cookies, storage and cache persist; already created by the core.
  std::optional<std::filesystem::path> profileDirectory;
  std::vector<StartScript> startScripts;   // injected in this order at document start
  std::vector<std::string> customSchemes;  // answered through WebViewEvents::schemeRequest
  // In the localhost-subdomain form, custom schemes are reached over https instead of http.
  bool useHttpsScheme = false;
  WebViewSettings settings;
  bool visible = true;
  bool focus = true;
  bool dragDropEnabled = true;
  std::optional<MessageRelay> messageRelay;
  // The largest scheme request body and posted text the backend takes in; 0 for no limit.
  // A larger body is not read (the request says so); a larger text is dropped.
  std::size_t maxIncomingBytes = 0;
};

struct DragEvent {
  enum class Kind { Enter, Over, Drop, Leave };
  Kind kind = Kind::Enter;
  std::vector<std::string> paths;  // Enter and Drop only
  double x = 0;                    // client coordinates, physical pixels
  double y = 0;
};

enum class PageLoad { Started, Finished };

// Web-view happenings, delivered on the main thread.
struct WebViewEvents {
  std::function<void(const std::string& scheme, HttpRequest request, HttpResponder respond)>
      schemeRequest;
  // A text posted by the page through window.ipc.postMessage, with the posting document's URL
  // or origin as the engine knows it (never the web view's current URL, which names the next
  // document as soon as it starts loading), and whether the top document posted it (not a
  // child frame).
  std::function<void(std::string text, std::string documentUrl, bool topDocument)> messagePosted;
  // A text posted to the message relay's reply handler. `text` is absent when it was over
  // WebViewDescription::maxIncomingBytes; the message is answered through `reply`. `body` is
  // the call's raw payload, for a call sent straight from the page world with one.
  std::function<void(std::optional<std::string> text, std::optional<std::vector<std::uint8_t>> body,
                     MessageReplier reply)>
      messageWithReply;
  // Return false to stop the navigation of the top document.
  std::function<bool(const std::string& url)> navigationRequested;
  std::function<void(PageLoad, const std::string& url)> pageLoad;
  // A new top document replaced the old one (a navigation committed, or a reload); the old
  // document's scripts no longer run. Same-document navigations do not count.
  std::function<void(const std::string& url)> documentCommitted;
  std::function<void(const DragEvent&)> drag;
  // The engine's process that showed the top document ended (it crashed, was killed, went
  // over its memory limit): the document is gone, and so is every call it had on its way.
  // The backend brings the page back itself, which commits a new document.
  std::function<void()> documentLost;
  // The page closed itself (window.close()); the backend has removed the web view.
  std::function<void()> closedByPage;
};

// An event or channel message for the top document, in the form the page's own delivery
// function reads it (a backend that has one: see NativeWebView::deliver).
struct PageDelivery {
  enum class Kind { Event, ChannelMessage };
  Kind kind = Kind::Event;
  // Event: "<listener ids, comma-separated> LF <event name> LF <payload JSON>".
  // ChannelMessage: "<callback> <index, or -> LF <message JSON>", or with `bytes`, the first
  // line and nothing after it.
  std::string text;
  std::optional<std::vector<std::uint8_t>> bytes;
};

class NativeWebView {
 public:
  virtual ~NativeWebView() = default;
  // Runs `script` in the top document without waiting for it, if that document is of
  // `documentUrl`'s origin when the script arrives (the backend checks that where the script
  // runs: see document_origin.h). Main thread only.
  virtual void evaluate(const std::string& script, const std::string& documentUrl) = 0;
  // Hands `delivery` to the page's own delivery function in the top document, if that is of
  // `documentUrl`'s origin when it arrives, on the same ordered way as the answers to the
  // document's calls. False where the backend has no such way now; the caller then
  // evaluates a script of the same effect. Main thread only.
  // By value: a backend that has such a way moves the delivery's bytes on; this default has
  // none and leaves it.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual bool deliver(PageDelivery delivery, const std::string& documentUrl) {
    (void)delivery;
    (void)documentUrl;
    return false;
  }
  // What the engine shows as the web view's address. It names the next document as soon as
  // that starts loading (a redirect's target, a failed load's URL), so it says nothing about
  // which document sent a call or runs a script: those go by the committed document and the
  // sender's own origin.
  virtual std::string url() const = 0;
  virtual PhysicalPosition position() const = 0;  // within the window's client area
  virtual PhysicalSize size() const = 0;
};

}  // namespace tesvine::platform
