// The shell as the bridge bench runs it: the built-in application loading the bench page
// (from TESVINE_E2E_WEB_CONTENT_BASE), with a command group granted to it:
//   plugin:bench|ping                   answers null at once (so does plugin:bench|burst, for
//                                       calls in flight at once, which are not timed here)
//   plugin:bench|round {index}          the round that the timings from now on belong to
//                                       (0: warm-up, not reported)
//   plugin:bench|floor {pinned, trips}  runs the socketpair ping-pong that lies beside this
//                                       executable, its two ends on two processors or not
//   plugin:bench|bytes {size}           answers size bytes of value 7
//   plugin:bench|sink <bytes>           takes a raw body, answers its length
//   plugin:bench|copy {size, turns}     copies size bytes into freshly mapped pages, turns
//                                       times, and answers MiB/s
//   plugin:bench|flood {event, count}   emits count events to every listener, from the main
//                                       loop, a few hundred a turn; answers after the last
//   plugin:bench|stream {channel, count} sends count short messages on a channel the same way
//   plugin:bench|done                   prints the figures timed here and answers null
// and, beside the bridge, what the engine does on its own in the same web view:
//   scheme "rawbench"             answered by a bare handler: GET /ping answers nothing,
//                                 GET /bytes?size=N answers N bytes, POST /sink reads the body
//   script message "benchfloor"   in the page's world, answered by a direct reply with null
//
// The page's clock is coarse (whole milliseconds), so round trips are timed here, where they
// arrive: calls of one kind are sequential, so the time between two arrivals of that kind is
// one round trip as the page sees it (answer delivered, promise settled, next request sent).
// An `emit` of "bench-echo" is timed the same way by a listener of the host's own, which
// hears each emission once it is on its way to the page, whose listener sends the next.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/channel.h"
#include "commands/event/emit.h"
#include "commands/event/host_listeners.h"
#include "context/application_context.h"
#include "host/app_core.h"
#include "lib/startup.h"
#include "platform/gtk/create_platform.h"
#include "platform/gtk/glib/glib_ownership.h"
#include "platform/gtk/web_view/gtk_native_web_view.h"

namespace {

using tesvine::bridge::CallAnswer;
using Clock = std::chrono::steady_clock;

// Round trips of each kind in microseconds, by the round they were made in. Arrivals of one
// kind in a row make a run; a run's first arrival has nothing before it to be timed against.
class Timings {
 public:
  void setRound(int round) {
    std::lock_guard lock(mutex_);
    round_ = round;
  }

  void arrived(const std::string& kind) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (last_ && last_->kind == kind && last_->round == round_) {
      byKind_[kind][round_].push_back(
          std::chrono::duration<double, std::micro>(now - last_->at).count());
    }
    last_ = Arrival{kind, round_, now};
  }

  // Round trips timed elsewhere (the socketpair floor times its own).
  void add(const std::string& kind, const std::vector<double>& micros) {
    std::lock_guard lock(mutex_);
    auto& samples = byKind_[kind][round_];
    samples.insert(samples.end(), micros.begin(), micros.end());
  }

  // {kind: {round: {count, median, p99, mean}}}, rounds after the warm-up only.
  nlohmann::json figures() {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::object();
    for (auto& [kind, rounds] : byKind_) {
      nlohmann::json perRound = nlohmann::json::object();
      for (auto& entry : rounds) {
        const int round = entry.first;
        std::vector<double>& samples = entry.second;
        if (round <= 0 || samples.empty()) continue;
        std::sort(samples.begin(), samples.end());
        double total = 0;
        for (double sample : samples) total += sample;
        const auto at = [&](double q) {
          return samples[std::min(
              samples.size() - 1,
              static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
        };
        perRound[std::to_string(round)] = {{"count", samples.size()},
                                           {"median", at(0.5)},
                                           {"p99", at(0.99)},
                                           {"mean", total / static_cast<double>(samples.size())}};
      }
      out[kind] = std::move(perRound);
    }
    return out;
  }

 private:
  struct Arrival {
    std::string kind;
    int round;
    Clock::time_point at;
  };
  std::mutex mutex_;
  int round_ = 0;
  std::optional<Arrival> last_;
  std::map<std::string, std::map<int, std::vector<double>>> byKind_;
};

Timings timings;

constexpr const char* kEchoEvent = "bench-echo";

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
  if (path == "/ping") timings.arrived("fetch");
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

gboolean onFloor(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  if (jsc_value_is_null(value)) timings.arrived("message");
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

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
}

}  // namespace raw

// The GTK platform, with the engine's own counterparts attached to every web view.
class BenchPlatform final : public tesvine::platform::Platform {
 public:
  explicit BenchPlatform(std::unique_ptr<tesvine::platform::Platform> inner)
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
    auto view = inner_->createWebView(window, description, std::move(events));
    if (view) raw::attach(**view);
    return view;
  }

 private:
  std::unique_ptr<tesvine::platform::Platform> inner_;
};

// The socketpair ping-pong, run from beside this executable; its round trips in
// microseconds, or why there are none.
tesvine::Result<std::vector<double>> socketFloor(bool pinned, std::uint32_t trips) {
  std::error_code failed;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return tesvine::Error{"cannot find this executable: " + failed.message()};
  const std::string program = (self.parent_path() / "tesvine_bench_socket_floor").string();
  const std::string count = std::to_string(trips);
  const char* argv[] = {program.c_str(), count.c_str(), pinned ? "pinned" : nullptr, nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                    &out, &err, &status, &error)) {
    std::string message = error->message;
    g_error_free(error);
    return tesvine::Error{std::move(message)};
  }
  const std::string text = out ? out : "";
  const std::string complaint = err ? err : "";
  g_free(out);
  g_free(err);
  if (!g_spawn_check_wait_status(status, nullptr)) {
    return tesvine::Error{"the socketpair ping-pong failed: " + complaint};
  }
  std::vector<double> micros;
  std::istringstream in(text);
  for (long long nanos = 0; in >> nanos;) micros.push_back(static_cast<double>(nanos) / 1000.0);
  if (micros.size() != trips) return tesvine::Error{"the socketpair ping-pong printed no figures"};
  return micros;
}

// Fresh pages, as a transport that receives into new memory has to fill them: MiB/s of
// mapping `size` bytes and copying into them, `turns` times.
double copyIntoFreshPages(std::size_t size, std::uint32_t turns) {
  static const std::vector<std::uint8_t> source(64u << 20, 5);
  size = std::min(size, source.size());
  Clock::duration spent{};
  unsigned seen = 0;
  for (std::uint32_t turn = 0; turn < turns; ++turn) {
    const auto start = Clock::now();
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return 0;
    std::memcpy(pages, source.data(), size);
    spent += Clock::now() - start;
    seen += static_cast<const volatile std::uint8_t*>(pages)[size - 1];
    munmap(pages, size);
  }
  if (seen != 5u * turns) return 0;
  const double seconds = std::chrono::duration<double>(spent).count();
  return static_cast<double>(size) * turns / (1024.0 * 1024.0) / seconds;
}

// Runs `step(i)` for i from 0 to count - 1 on the main loop, a few hundred a turn so that
// what the steps hand to the web view can leave between turns, then answers.
void inTurns(std::uint32_t count, std::function<tesvine::Status(std::uint32_t)> step,
             tesvine::bridge::Resolver resolver) {
  struct Work {
    std::uint32_t next = 0;
    std::uint32_t count;
    std::function<tesvine::Status(std::uint32_t)> step;
    tesvine::bridge::Resolver resolver;
  };
  auto* work = new Work{0, count, std::move(step), std::move(resolver)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Work*>(data);
        for (int i = 0; i < 256 && w->next < w->count; ++i, ++w->next) {
          if (auto done = w->step(w->next); !done) {
            w->resolver.resolve(CallAnswer::error(done.error()));
            return G_SOURCE_REMOVE;
          }
        }
        if (w->next < w->count) return G_SOURCE_CONTINUE;
        w->resolver.resolve(CallAnswer::json("null"));
        return G_SOURCE_REMOVE;
      },
      work, [](gpointer data) { delete static_cast<Work*>(data); });
}

class BenchGroup final : public tesvine::bridge::CommandGroup {
 public:
  std::string_view name() const override { return "bench"; }

  tesvine::Status setup(tesvine::AppCore& core) override {
    auto event = tesvine::commands::event::EventName::forEmission(kEchoEvent);
    if (!event) return tesvine::Error{event.error()};
    core.attachments().get<tesvine::commands::event::HostListeners>().listen(
        *event, tesvine::EventTarget::any(),
        [](const tesvine::commands::event::EventName&, const std::string&) {
          timings.arrived("emit");
        });
    return tesvine::okStatus();
  }

  bool handle(tesvine::AppCore& core, tesvine::bridge::Invocation invocation) override {
    const tesvine::bridge::Arguments args(invocation);
    const std::string& command = invocation.command;
    const tesvine::bridge::Resolver& resolver = invocation.resolver;
    if (command == "ping") {
      timings.arrived("call");
      resolver.resolve(CallAnswer::json("null"));
    } else if (command == "burst") {
      resolver.resolve(CallAnswer::json("null"));
    } else if (command == "round") {
      auto index = args.required<std::uint32_t>("index");
      if (index) timings.setRound(static_cast<int>(*index));
      resolver.resolve(index ? CallAnswer::json("null") : CallAnswer::error(index.error()));
    } else if (command == "floor") {
      auto pinned = args.required<bool>("pinned");
      auto trips = args.required<std::uint32_t>("trips");
      if (!pinned || !trips || *trips == 0 || *trips > 100000) {
        resolver.resolve(CallAnswer::error("floor takes pinned and 1 to 100000 trips"));
        return true;
      }
      core.spawn([resolver, pinned = *pinned, trips = *trips] {
        auto micros = socketFloor(pinned, trips);
        if (!micros) return resolver.resolve(CallAnswer::error(micros.error()));
        timings.add(pinned ? "floor pinned" : "floor unpinned", *micros);
        resolver.resolve(CallAnswer::json("null"));
      });
    } else if (command == "bytes") {
      auto size = args.required<std::uint32_t>("size");
      resolver.resolve(size ? CallAnswer::bytes(tesvine::bridge::Bytes(*size, 7))
                            : CallAnswer::error(size.error()));
    } else if (command == "sink") {
      const auto* body = std::get_if<tesvine::bridge::Bytes>(&invocation.body);
      const bool intact = body && !body->empty() && body->front() == 3 && body->back() == 3;
      resolver.resolve(intact ? CallAnswer::value(body->size())
                              : CallAnswer::error("sink takes raw bytes of value 3"));
    } else if (command == "copy") {
      auto size = args.required<std::uint32_t>("size");
      auto turns = args.required<std::uint32_t>("turns");
      const double rate = size && turns && *size > 0 && *turns > 0 && *turns <= 10000
                              ? copyIntoFreshPages(*size, *turns)
                              : 0;
      resolver.resolve(rate > 0 ? CallAnswer::value(rate)
                                : CallAnswer::error("copy takes a size and 1 to 10000 turns"));
    } else if (command == "flood") {
      auto event = args.required<std::string>("event");
      auto count = args.required<std::uint32_t>("count");
      if (!event || !count) {
        resolver.resolve(CallAnswer::error("flood takes an event and a count"));
        return true;
      }
      inTurns(
          *count,
          [weak = core.weak_from_this(), event = *event](std::uint32_t i) -> tesvine::Status {
            auto core = weak.lock();
            if (!core) return tesvine::Error{"the application has shut down"};
            return tesvine::commands::event::emitToAll(*core, event, i);
          },
          resolver);
    } else if (command == "stream") {
      auto id = args.channel("channel");
      auto count = args.required<std::uint32_t>("count");
      if (!id || !count) {
        resolver.resolve(CallAnswer::error(!id ? id.error() : count.error()));
        return true;
      }
      inTurns(
          *count,
          [channel = tesvine::bridge::Channel::page(core, invocation.webviewLabel, id->callback)](
              std::uint32_t i) { return channel.send(std::to_string(i)); },
          resolver);
    } else if (command == "done") {
      std::cout << "figures " << timings.figures().dump() << std::endl;
      resolver.resolve(CallAnswer::json("null"));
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
  for (const char* command :
       {"ping", "burst", "round", "floor", "bytes", "sink", "copy", "flood", "stream", "done"}) {
    tesvine::CommandGrant grant;
    grant.windowPatterns.push_back(tesvine::GlobPattern::parse("main").value());
    context.accessPolicy.granted[std::string("plugin:bench|") + command] = {std::move(grant)};
  }
  return context;
}

}  // namespace

int main() {
  BenchPlatform platform(tesvine::platform::gtk::createGtkPlatform());
  tesvine::RunOptions options;
  options.contextFactory = benchContext;
  options.extraGroups.push_back(std::make_shared<BenchGroup>());
  const int code = tesvine::runApplication(platform, options);
  std::fflush(stdout);
  _exit(code);
}
