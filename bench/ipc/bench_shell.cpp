// The shell as the bridge bench runs it: the built-in application loading the bench page
// (from TESVINE_E2E_WEB_CONTENT_BASE), with a command group granted to it:
//   plugin:bench|ping             answers null at once (as do plugin:bench|burst, and
//                                 plugin:bench|pong, whose text the page hands to the
//                                 bridge world itself, without its invoke)
//   plugin:bench|direct           answers null at once: its text is sent by the page itself
//                                 through the web-process module's function, which the
//                                 page world finds as __benchDirect here
//   plugin:bench|key              answers the invoke key, for calls the page makes by hand
//   plugin:bench|bytes {size}     answers size raw bytes
//   plugin:bench|sink <bytes>     takes a raw body, answers null
//   plugin:bench|done {blocks}    prints the figures of the trivial round trips, whose kinds
//                                 took turns in blocks, `blocks` blocks to a round
// and, beside the bridge, what the engine does on its own in the same web view:
//   scheme "rawbench"             answered by a bare handler: GET /ping answers nothing,
//                                 GET /bytes?size=N answers N bytes, POST /sink reads the body
//   script message "benchfloor"   in the page's world, answered by a direct reply: null, or
//                                 for a number N a text of N characters; for the text "error"
//                                 a short text as the reply's error message, as the bridge
//                                 answers, and for "value" the same text as the reply's
//                                 value (any other text: null, not counted as a round trip)
//   script message "benchhop"     in a world of its own that the page reaches by events, as
//                                 the bridge's world: the page hands it a text in a
//                                 cancelable event, it posts "<kind>\n<origin>\n<text>",
//                                 and the host's short answer comes back as the reply's error
//                                 message and goes to the page as an event (kind "e": fresh
//                                 events, "l": one event object for every call and answer)
//
// The page's clock is coarse (whole milliseconds), so round trips are timed here: calls are
// sequential, so the time between two requests of the same kind is one round trip as the
// page sees it (answer delivered, promise settled, next request sent).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "bridge/arguments.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/gtk/create_platform.h"
#include "platform/gtk/glib_ownership.h"
#include "platform/gtk/gtk_native_web_view.h"

namespace {

using tesvine::bridge::CallAnswer;
using Clock = std::chrono::steady_clock;

// When each kind of request reached the host, in one sequence for all kinds.
class Arrivals {
 public:
  void record(const std::string& kind) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (sequence_.empty() || sequence_.back().kind != kind) sequence_.push_back({kind, {}});
    sequence_.back().times.push_back(now);
  }

  // Median, 99th percentile and mean of the gaps between arrivals of `kind` within its
  // unbroken runs, pooled `runsPerRound` runs at a time; the first run is warm-up.
  nlohmann::json rounds(const std::string& kind, std::size_t runsPerRound) {
    nlohmann::json out = nlohmann::json::array();
    std::lock_guard lock(mutex_);
    std::vector<const Run*> runs;
    for (const Run& run : sequence_) {
      if (run.kind == kind) runs.push_back(&run);
    }
    for (std::size_t first = 1; first + runsPerRound <= runs.size(); first += runsPerRound) {
      std::vector<double> gaps;
      for (std::size_t r = first; r < first + runsPerRound; ++r) {
        const auto& times = runs[r]->times;
        for (std::size_t i = 1; i < times.size(); ++i) {
          gaps.push_back(
              std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        }
      }
      if (gaps.empty()) continue;
      double total = 0;
      for (double gap : gaps) total += gap;
      std::sort(gaps.begin(), gaps.end());
      const auto at = [&](double q) {
        return gaps[std::min(gaps.size() - 1, static_cast<std::size_t>(q * gaps.size()))];
      };
      out.push_back({{"count", gaps.size()},
                     {"median", at(0.5)},
                     {"p99", at(0.99)},
                     {"mean", total / static_cast<double>(gaps.size())}});
    }
    return out;
  }

 private:
  struct Run {
    std::string kind;
    std::vector<Clock::time_point> times;
  };
  std::mutex mutex_;
  std::vector<Run> sequence_;
};

Arrivals arrivals;

// The trivial call over the reply transport (what the page's invoke takes) and posted to the
// "ipc" scheme by hand.
constexpr const char* kReplyPingKind = "reply plugin:bench|ping";
constexpr const char* kPingKind = "ipc POST ipc://localhost/plugin%3Abench%7Cping";
// The trivial call's text handed to the bridge world by hand, without the page's invoke.
constexpr const char* kReplyPongKind = "reply plugin:bench|pong";
// The same text sent through the module's function by hand; and a text that is no call.
constexpr const char* kDirectKind = "direct plugin:bench|direct";
constexpr const char* kDirectNoCallKind = "direct, no call";

// How long the host itself spends on each trivial call: from the message's arrival to the
// reply handed to the engine.
class HostTimes {
 public:
  void record(Clock::duration spent) {
    std::lock_guard lock(mutex_);
    micros_.push_back(std::chrono::duration<double, std::micro>(spent).count());
  }

  nlohmann::json summary() {
    std::lock_guard lock(mutex_);
    if (micros_.empty()) return nullptr;
    std::vector<double> sorted = micros_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
      return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
    };
    return {{"count", sorted.size()}, {"median", at(0.5)}, {"p99", at(0.99)}};
  }

 private:
  std::mutex mutex_;
  std::vector<double> micros_;
};

HostTimes hostTimes;
// Of that, the time the reply takes to be sent on its way (on the socket of the web-process
// module where the call came on it).
HostTimes replyTimes;
// The same for the bare script message answered with a short error text, where no bridge
// code runs around it.
HostTimes floorReplyTimes;

// The engine on its own: a scheme handler that answers from memory and reads bodies into one
// reused buffer, and a script message answered by a direct reply.
namespace raw {

std::vector<std::uint8_t> answerBytes(64u << 20, 7);

void answer(WebKitURISchemeRequest* request, GBytes* bytes, const char* type) {
  using tesvine::platform::gtk::GObjectRef;
  const gsize size = g_bytes_get_size(bytes);
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Content-Type", type);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void onRequest(WebKitURISchemeRequest* request, gpointer) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const std::string path = webkit_uri_scheme_request_get_path(request);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  arrivals.record(std::string("rawbench ") + (method ? method : "GET") + " " + path);
  if (method && std::strcmp(method, "POST") == 0) {
    static std::vector<std::uint8_t> sink(1 << 20);
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
      gsize read = 0;
      while (g_input_stream_read_all(body, sink.data(), sink.size(), &read, nullptr, nullptr) &&
             read == sink.size()) {
      }
      g_object_unref(body);
    }
  }
  std::size_t size = 0;
  if (const auto at = uri.find("size="); at != std::string::npos) {
    size =
        std::min<std::size_t>(std::strtoul(uri.c_str() + at + 5, nullptr, 10), answerBytes.size());
  }
  GBytes* bytes = g_bytes_new_static(answerBytes.data(), size);
  answer(request, bytes, size ? "application/octet-stream" : "application/json");
  g_bytes_unref(bytes);
}

// A short text as the bridge answers a trivial call.
constexpr const char* kShortAnswer = "o1 null";

gboolean onFloor(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  JSCContext* context = jsc_value_get_context(value);
  JSCValue* answer = nullptr;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    const bool error = std::strcmp(text, "error") == 0;
    const bool string = std::strcmp(text, "value") == 0;
    g_free(text);
    if (error) {
      arrivals.record("floorError");
      const auto replying = Clock::now();
      webkit_script_message_reply_return_error_message(reply, kShortAnswer);
      floorReplyTimes.record(Clock::now() - replying);
      return TRUE;
    }
    if (string) {
      arrivals.record("floorValue");
      answer = jsc_value_new_string(context, kShortAnswer);
      webkit_script_message_reply_return_value(reply, answer);
      g_object_unref(answer);
      return TRUE;
    }
  }
  if (jsc_value_is_number(value)) {
    const auto size = std::min<std::size_t>(static_cast<std::size_t>(jsc_value_to_double(value)),
                                            answerBytes.size());
    // The reply takes neither an ArrayBuffer nor a typed array whole (both arrive as plain
    // objects), so bytes travel as text, the best a reply can do for them.
    static std::vector<char> text(answerBytes.size(), 'A');
    GBytes* bytes = g_bytes_new_static(text.data(), size);
    answer = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
  } else {
    if (jsc_value_is_null(value)) arrivals.record("floor");
    answer = jsc_value_new_null(context);
  }
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

gboolean onHop(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
               gpointer) {
  char* text = jsc_value_to_string(value);
  arrivals.record(text[0] == 'l' ? "hopLean" : "hopError");
  g_free(text);
  webkit_script_message_reply_return_error_message(reply, kShortAnswer);
  return TRUE;
}

// The bridge world's part of a call, without the bridge: take the page's text, post it with
// the origin, hand the answer back; with a fresh event per answer, or ("l") one event for all.
constexpr const char* kHopWorld = "benchhop";
constexpr const char* kHopScript = R"js(
(function () {
  function answer(reason) {
    document.dispatchEvent(new CustomEvent('bench-hop-answer', { detail: reason.message }));
  }
  const sharedAnswer = new CustomEvent('bench-hop-answer');
  function answerLean(reason) {
    sharedAnswer.initCustomEvent('bench-hop-answer', false, false, reason.message);
    document.dispatchEvent(sharedAnswer);
  }
  window.addEventListener('bench-hop-call', (event) => {
    const text = event.detail;
    event.preventDefault();
    const answering = text[0] === 'l' ? answerLean : answer;
    window.webkit.messageHandlers.benchhop.postMessage(text[0] + '\n' + location.origin + '\n' + text)
      .then(answering, answering);
  }, true);
})();
)js";

void attach(tesvine::platform::NativeWebView& view) {
  auto* gtkView = dynamic_cast<tesvine::platform::gtk::GtkNativeWebView*>(&view);
  if (!gtkView || !gtkView->view()) return;
  WebKitWebView* webView = gtkView->view();
  WebKitWebContext* context = webkit_web_view_get_context(webView);
  static bool registered = false;
  if (!registered) {
    registered = true;
    webkit_web_context_register_uri_scheme(context, "rawbench", onRequest, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "rawbench");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "rawbench");
  }
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(webView);
  g_signal_connect(content, "script-message-with-reply-received::benchfloor", G_CALLBACK(onFloor),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "benchfloor",
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::benchhop", G_CALLBACK(onHop),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "benchhop",
                                                                         kHopWorld);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kHopScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kHopWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace raw

// The GTK platform, with every scheme request timed on arrival.
class TimingPlatform final : public tesvine::platform::Platform {
 public:
  explicit TimingPlatform(std::unique_ptr<tesvine::platform::Platform> inner)
      : inner_(std::move(inner)) {}

  tesvine::Status openEventLoop() override { return inner_->openEventLoop(); }
  tesvine::platform::EventLoop& eventLoop() override { return inner_->eventLoop(); }
  tesvine::platform::Screens& screens() override { return inner_->screens(); }
  tesvine::platform::OperatingSystem& operatingSystem() override {
    return inner_->operatingSystem();
  }
  tesvine::Status useFixedWebViewRuntime(const std::filesystem::path& folder) override {
    return inner_->useFixedWebViewRuntime(folder);
  }
  std::string osName() const override { return inner_->osName(); }
  tesvine::platform::SchemeUrlStyle schemeUrlStyle() const override {
    return inner_->schemeUrlStyle();
  }
  std::optional<std::filesystem::path> localDataDirectory() const override {
    return inner_->localDataDirectory();
  }
  tesvine::Result<std::unique_ptr<tesvine::platform::NativeWindow>> createWindow(
      const tesvine::platform::WindowDescription& description,
      tesvine::platform::WindowEvents events) override {
    return inner_->createWindow(description, std::move(events));
  }
  tesvine::Result<std::unique_ptr<tesvine::platform::NativeWebView>> createWebView(
      tesvine::platform::NativeWindow& window,
      const tesvine::platform::WebViewDescription& description,
      tesvine::platform::WebViewEvents events) override {
    events.schemeRequest = [forward = std::move(events.schemeRequest)](
                               const std::string& scheme, tesvine::platform::HttpRequest request,
                               tesvine::platform::HttpResponder respond) {
      std::string path = request.url.substr(0, request.url.find('?'));
      std::string kind = scheme + " " + request.method + " " + path;
      arrivals.record(kind);
      forward(scheme, std::move(request), std::move(respond));
    };
    events.messageWithReply = [forward = std::move(events.messageWithReply)](
                                  std::optional<std::string> text,
                                  std::optional<std::vector<std::uint8_t>> body,
                                  tesvine::platform::MessageReplier reply) {
      if (text && text->find("\"cmd\":\"plugin:bench|pong\"") != std::string::npos) {
        arrivals.record(kReplyPongKind);
      }
      if (text && text->find("\"cmd\":\"plugin:bench|direct\"") != std::string::npos) {
        arrivals.record(kDirectKind);
      }
      if (text && text->ends_with("\nno call")) arrivals.record(kDirectNoCallKind);
      if (text && text->find("\"cmd\":\"plugin:bench|ping\"") != std::string::npos) {
        arrivals.record(kReplyPingKind);
        reply = [reply = std::move(reply), start = Clock::now()](std::string answer) {
          const auto replying = Clock::now();
          reply(std::move(answer));
          const auto end = Clock::now();
          hostTimes.record(end - start);
          replyTimes.record(end - replying);
        };
      }
      forward(std::move(text), std::move(body), std::move(reply));
    };
    // The page world keeps a hold of the module's function before the bridge takes it away.
    tesvine::platform::WebViewDescription held = description;
    if (held.messageRelay && !held.messageRelay->directCall.empty()) {
      held.messageRelay->pageScript =
          "Object.defineProperty(window, '__benchDirect', {value: window['" +
          held.messageRelay->directCall + "']});" + held.messageRelay->pageScript;
    }
    auto view = inner_->createWebView(window, held, std::move(events));
    if (view) raw::attach(**view);
    return view;
  }

 private:
  std::unique_ptr<tesvine::platform::Platform> inner_;
};

class BenchGroup final : public tesvine::bridge::CommandGroup {
 public:
  std::string_view name() const override { return "bench"; }

  bool handle(tesvine::AppCore& core, tesvine::bridge::Invocation invocation) override {
    const tesvine::bridge::Arguments args(invocation);
    if (invocation.command == "ping" || invocation.command == "pong" ||
        invocation.command == "direct" || invocation.command == "burst" ||
        invocation.command == "sink") {
      invocation.resolver.resolve(CallAnswer::json("null"));
    } else if (invocation.command == "key") {
      invocation.resolver.resolve(CallAnswer::value(core.invokeKey()));
    } else if (invocation.command == "bytes") {
      auto size = args.required<std::uint32_t>("size");
      invocation.resolver.resolve(size ? CallAnswer::bytes(tesvine::bridge::Bytes(*size, 7))
                                       : CallAnswer::error(size.error()));
    } else if (invocation.command == "done") {
      auto blocks = args.required<std::uint32_t>("blocks");
      if (!blocks || *blocks == 0) {
        invocation.resolver.resolve(CallAnswer::error("blocks is required"));
        return true;
      }
      const nlohmann::json figures = {
          {"ipcCall", arrivals.rounds(kReplyPingKind, *blocks)},
          {"schemeCall", arrivals.rounds(kPingKind, *blocks)},
          {"hostMicros", hostTimes.summary()},
          {"replyMicros", replyTimes.summary()},
          {"floorReplyMicros", floorReplyTimes.summary()},
          {"bareFetch", arrivals.rounds("rawbench GET /ping", *blocks)},
          {"floor", arrivals.rounds("floor", *blocks)},
          {"floorError", arrivals.rounds("floorError", *blocks)},
          {"hopError", arrivals.rounds("hopError", *blocks)},
          {"hopLean", arrivals.rounds("hopLean", *blocks)},
          {"handCall", arrivals.rounds(kReplyPongKind, *blocks)},
          {"directCall", arrivals.rounds(kDirectKind, *blocks)},
          {"directNoCall", arrivals.rounds(kDirectNoCallKind, *blocks)},
          {"floorValue", arrivals.rounds("floorValue", *blocks)},
          {"preflights", arrivals.rounds("ipc OPTIONS ipc://localhost/plugin%3Abench%7Cping", 1)},
      };
      std::cout << "figures " << figures.dump() << std::endl;
      invocation.resolver.resolve(CallAnswer::json("null"));
    } else {
      return false;
    }
    return true;
  }
};

tesvine::ApplicationContext benchContext() {
  tesvine::ApplicationContext context = tesvine::createApplicationContext();
  const char* base = std::getenv("TESVINE_E2E_WEB_CONTENT_BASE");
  auto url = base ? tesvine::Url::parse(base) : std::nullopt;
  if (!url) throw std::runtime_error("TESVINE_E2E_WEB_CONTENT_BASE is not a URL");
  context.configuration.build.webContentBase = *url;
  context.configuration.build.devServerUrl = *url;
  for (const char* command : {"ping", "pong", "direct", "burst", "key", "bytes", "sink", "done"}) {
    tesvine::CommandGrant grant;
    grant.windowPatterns.push_back(tesvine::GlobPattern::parse("main").value());
    context.accessPolicy.granted[std::string("plugin:bench|") + command] = {std::move(grant)};
  }
  return context;
}

}  // namespace

int main() {
  TimingPlatform platform(tesvine::platform::gtk::createGtkPlatform());
  tesvine::RunOptions options;
  options.contextFactory = benchContext;
  options.extraGroups.push_back(std::make_shared<BenchGroup>());
  const int code = tesvine::runApplication(platform, std::move(options));
  std::fflush(stdout);
  _exit(code);
}
