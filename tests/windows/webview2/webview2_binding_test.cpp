// The WebView2 binding driven by the core, with a recording runtime in place of the loader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/channel_fetch.h"
#include "bridge/command_groups.h"
#include "commands/builtin_groups.h"
#include "context/application_context.h"
#include "context/page_contract.h"
#include "fake_runtime.h"
#include "host/app_core.h"
#include "platform/headless/headless_platform.h"
#include "platform/windows/webview2/browser_arguments.h"
#include "platform/windows/webview2/webview2_web_view.h"
#include "window/start_scripts.h"
#include "window/window_assembly.h"

namespace tesvine::platform::windows::webview2 {
namespace {

using fake::Delivery;
using fake::FakeRuntime;
using fake::FakeWebView;
using fake::ResourceExchange;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Besides going to the core, this is the default key of callHeaders and fallback. The refusal
// tests send "wrong-invoke-key-000", which has the same 20 characters of length, so what is
// refused there is the content of the key and not its size.
constexpr const char* kInvokeKey = "test-invoke-key-0000";
constexpr const char* kAppOrigin = "https://app.tesvine.com";
constexpr const char* kRemoteOrigin = "https://elsewhere.example";

// The in-process backend, except that web views are WebView2 web views on the fake runtime,
// each in a host window of its own.
class PlatformOnFakeRuntime : public headless::HeadlessPlatform {
 public:
  // The context store is built on the runtime passed in, so the caller must keep that runtime
  // alive for as long as this platform.
  explicit PlatformOnFakeRuntime(FakeRuntime& runtime) : contexts_(runtime) {
    setOsName("windows");
    setSchemeUrlStyle(SchemeUrlStyle::LocalhostSubdomain);
  }
  // The window check is needed because a test may have destroyed a host window itself, as the case
  // of the controller whose window is gone does. The body runs before the members go, so the
  // context store still exists while the windows are destroyed.
  ~PlatformOnFakeRuntime() override {
    for (HWND host : hosts_) {
      if (IsWindow(host)) DestroyWindow(host);
    }
  }

  // The core's own window stays headless and is ignored here. The web view needs a real HWND to
  // sit in, so it gets a new one that is never shown by this method.
  Result<std::unique_ptr<NativeWebView>> createWebView(NativeWindow&,
                                                       const WebViewDescription& description,
                                                       WebViewEvents events) override {
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!host) return Error{"the test could not make a host window"};
    // Recorded before the web view is made, so that the destructor also destroys the window of a
    // creation that fails.
    hosts_.push_back(host);
    auto made = WebView2WebView::create({eventLoop(), contexts_, {}, {}, {}, {}}, host, description,
                                        std::move(events));
    if (!made) return Error{made.error()};
    return std::unique_ptr<NativeWebView>(std::move(*made));
  }

  // Lets a test count the environments still held, to see that web views share one and that the
  // last web view's end releases it.
  WebContextStore& contexts() { return contexts_; }

 private:
  WebContextStore contexts_;
  std::vector<HWND> hosts_;
};

class Binding : public ::testing::Test {
 protected:
  // Builds the core in the order the tests rely on: the profile directory and platform first, then
  // the core on that platform, then the command groups. GoogleTest makes a new fixture for each
  // test, so no state of the core or the runtime passes from one test to the next.
  Binding() {
    // The process id keeps test processes running side by side apart, and the counter keeps the
    // fixtures of one process apart. The third fixture of process 4120 uses
    // "tesvine-webview2-4120-3".
    folder = std::filesystem::temp_directory_path() /
             ("tesvine-webview2-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++counter));
    std::filesystem::create_directories(folder);
    platform.setLocalDataDirectory(folder);
    core = AppCore::create(std::make_shared<const ApplicationContext>(createApplicationContext()),
                           kInvokeKey, platform);
    for (auto& group : commands::makeBuiltInGroups()) {
      EXPECT_TRUE(bridge::registerCommandGroup(*core, std::move(group)));
    }
    core->createSharedState(EnvironmentRecord{});
    EXPECT_TRUE(bridge::registerCommandGroup(*core, bridge::makeChannelGroup()));
    core->recordMainThread();
  }
  // Web views go before windows, and the queue is drained after both, while the runtime, the
  // platform and the core all still exist to handle what is left in it. Only then is the folder
  // removed. The error code overload keeps a failed removal from throwing out of a destructor.
  ~Binding() override {
    core->webviews().lock()->clear();
    core->windows().lock()->clear();
    runtime.drain();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Returns a copy, so a test may change the label, colours or arguments without touching the
  // configuration the core holds.
  WindowSettings mainWindow() const { return core->context().configuration.app.windows.at(0); }

  // The status is that of the creation itself. Draining afterwards handles messages the creation
  // left in the queue, so that a test starts from a settled page.
  Status createMain() {
    Status created = window::createWindowWithWebView(*core, mainWindow());
    runtime.drain();
    return created;
  }

  // This is the web view made last: after a second window is created, it is the second one's page.
  // Call it only after a creation that succeeded.
  FakeWebView& page() {
    FakeWebView* webview = runtime.webview();
    EXPECT_NE(webview, nullptr);
    return *webview;
  }

  // The callback ids 1 and 2 differ from the 11 and 12 of a fallback message, so an evaluated
  // callback script can be traced to the kind of call it answers.
  Headers callHeaders(const std::string& origin, const std::string& key = kInvokeKey) {
    return {{"Content-Type", "application/json"},
            {std::string(contract::kInvokeKeyHeader), key},
            {"Origin", origin},
            {std::string(contract::kCallbackHeader), "1"},
            {std::string(contract::kErrorHeader), "2"}};
  }

  // A call over the call endpoint, with the answer once every posted task has run.
  std::shared_ptr<ResourceExchange> call(const std::string& method, const std::string& command,
                                         const Headers& headers, std::string body = "{}") {
    // The command is part of the URL path and so is percent-encoded by the caller:
    // "plugin%3Aapp%7Cversion" stands for plugin:app|version. The exchange is shared with the
    // runtime and filled in later. It is null when no filter matched the URL.
    auto exchange = page().request(method, "http://ipc.localhost/" + command, headers, body);
    // Two queues have to be emptied, in this order: the platform's event loop, where the core's
    // tasks run, and then the thread's message queue, which may hold messages those tasks led to.
    // Reading the exchange sooner could find it unanswered.
    platform.eventLoop().run([] {});
    runtime.drain();
    return exchange;
  }

  // A fallback message posted by a document at `source`.
  std::string fallback(const std::string& command, const std::string& key = kInvokeKey) {
    // The strings are put into the JSON as they are, without escaping, so neither the command nor
    // the key may hold a quote or a backslash. Ids 11 and 12 are the ones the tests later hand to
    // callbacks() to find the result and the error.
    return std::string(R"({")") + std::string(contract::kInvokeKeyField) + R"(":")" + key +
           R"(","cmd":")" + command + R"(","callback":11,"error":12,"payload":{},"options":{}})";
  }

  // The evaluated scripts that call back the page's callback `id`.
  std::vector<std::string> callbacks(int id) {
    platform.eventLoop().run([] {});
    runtime.drain();
    // The comma after the id makes the match exact: looking for id 1 gives ".runCallback(1,",
    // which is not found in ".runCallback(11,". The evaluated scripts pile up over the runtime's
    // life, so a test clears them first when it wants only the answers to its next message.
    const std::string needle = ".runCallback(" + std::to_string(id) + ",";
    std::vector<std::string> found;
    for (const auto& script : runtime.recording().evaluated) {
      if (script.find(needle) != std::string::npos) found.push_back(script);
    }
    return found;
  }

  static inline int counter = 0;
  std::filesystem::path folder;
  // The declaration order matters. The platform is built on the runtime and the core on the
  // platform, and members are destroyed in reverse, so the core goes first and the runtime
  // outlives both.
  FakeRuntime runtime;
  PlatformOnFakeRuntime platform{runtime};
  std::shared_ptr<AppCore> core;
};

std::vector<std::string> callsStartingWith(const fake::Recording& recording,
                                           const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& call : recording.calls) {
    if (call.starts_with(prefix)) found.push_back(call);
  }
  return found;
}

// Returns -1 when no call has the prefix. In a chain of less-than checks a missing step then fails
// by itself, since -1 cannot be greater than the index of the step before it.
std::ptrdiff_t firstIndex(const fake::Recording& recording, const std::string& prefix) {
  auto found = std::find_if(recording.calls.begin(), recording.calls.end(),
                            [&](const std::string& call) { return call.starts_with(prefix); });
  return found == recording.calls.end() ? -1 : found - recording.calls.begin();
}

TEST_F(Binding, TheMainWindowGetsTheSettingsScriptsAndFiltersOfItsRecord) {
  ASSERT_TRUE(createMain());
  const fake::Recording& recording = runtime.recording();

  // The environment: the profile folder, no browser folder, the host's arguments.
  EXPECT_EQ(recording.environmentsCreated, 1);
  ASSERT_TRUE(recording.userDataFolder);
  EXPECT_EQ(std::filesystem::path(*recording.userDataFolder), folder / "com.tesvine.app");
  EXPECT_EQ(recording.browserArguments,
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
            L" --autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(recording.language, userInterfaceLanguage());
  EXPECT_FALSE(recording.targetVersion.empty());

  // The settings table: what it fixes is set, what it leaves to the runtime is not touched.
  std::vector<std::string> settings = callsStartingWith(recording, "Settings.");
  // The order in which settings are put is not part of the contract, so both lists are compared
  // sorted. The comparison is of whole lists: a setting that is missing, has another value or was
  // put without being listed here fails the test.
  std::sort(settings.begin(), settings.end());
  std::vector<std::string> expected{
      "Settings.put_AreDefaultContextMenusEnabled(true)",
      "Settings.put_AreDevToolsEnabled(false)",
      "Settings.put_IsGeneralAutofillEnabled(true)",
      "Settings.put_IsNonClientRegionSupportEnabled(true)",
      "Settings.put_IsPinchZoomEnabled(false)",
      "Settings.put_IsScriptEnabled(true)",
      "Settings.put_IsStatusBarEnabled(false)",
      "Settings.put_IsSwipeNavigationEnabled(false)",
      "Settings.put_IsZoomControlEnabled(false)",
  };
  EXPECT_EQ(settings, expected);
  EXPECT_TRUE(callsStartingWith(recording, "Controller.put_DefaultBackgroundColor").empty());

  // The start scripts: the message primitive, then the core's scripts in their order. The
  // core marks all of them for the top document only; WebView2 runs them in every frame.
  std::vector<platform::StartScript> assembled =
      window::assembleStartScripts(*core, {"main", "main", false, {}});
  // Guards the index used below. The message primitive is put in front of the assembled scripts,
  // so assembled script 1, the sender, is recorded script 2, and that is where the invoke key has
  // to appear.
  ASSERT_GE(assembled.size(), 7u);  // bootstrap, sender, metadata, bundle, three group scripts
  std::vector<std::string> scripts{WebView2WebView::messagePrimitiveScript()};
  for (const auto& script : assembled) {
    EXPECT_TRUE(script.mainFrameOnly);
    scripts.push_back(script.source);
  }
  EXPECT_EQ(recording.scripts, scripts);
  EXPECT_NE(recording.scripts.at(2).find(kInvokeKey), std::string::npos);  // the sender

  EXPECT_EQ(recording.filters,
            (std::vector<std::string>{"http://tesvine.localhost/*", "http://ipc.localhost/*"}));
  EXPECT_EQ(recording.navigations, std::vector<std::string>{"https://app.tesvine.com/"});

  // In the order of creation: settings, scripts, filters and handlers, navigation, then
  // visible and focused.
  const auto settingsAt = firstIndex(recording, "Settings.put_");
  const auto scriptsAt = firstIndex(recording, "WebView.AddScriptToExecuteOnDocumentCreated");
  // This prefix also matches AddWebResourceRequestedFilterWithRequestSourceKinds, the call used
  // when the runtime offers source kinds, as it does under the default plan.
  const auto filtersAt = firstIndex(recording, "WebView.AddWebResourceRequestedFilter");
  const auto handlersAt = firstIndex(recording, "WebView.add_WebMessageReceived");
  const auto navigateAt = firstIndex(recording, "WebView.Navigate");
  const auto visibleAt = firstIndex(recording, "Controller.put_IsVisible(true)");
  const auto focusAt = firstIndex(recording, "Controller.MoveFocus");
  // Comparing with -1 shows that settings were put at all. The comparisons after it then prove
  // both the presence and the order of the remaining steps.
  EXPECT_LT(-1, settingsAt);
  EXPECT_LT(settingsAt, scriptsAt);
  EXPECT_LT(scriptsAt, filtersAt);
  EXPECT_LT(filtersAt, handlersAt);
  EXPECT_LT(handlersAt, navigateAt);
  EXPECT_LT(navigateAt, visibleAt);
  EXPECT_LT(visibleAt, focusAt);
  EXPECT_TRUE(recording.called("WebView.add_NewWindowRequested"));
  EXPECT_TRUE(recording.called("WebView.add_NavigationStarting"));
  EXPECT_TRUE(recording.called("WebView.add_WebResourceRequested"));
  // Downloads are left to the runtime: no handler.
  EXPECT_TRUE(callsStartingWith(recording, "!").empty()) << callsStartingWith(recording, "!")[0];
}

TEST_F(Binding, ARecordsOwnColourUserAgentAndArgumentsReachTheRuntime) {
  WindowSettings settings = mainWindow();
  settings.userAgent = "Agent/1.0";
  // The half-transparent alpha of 128 is expected to reach the controller as 255. The recorded
  // call lists alpha first, so {10, 20, 30, 128} becomes (255,10,20,30).
  settings.backgroundColor = platform::Rgba{10, 20, 30, 128};
  settings.additionalBrowserArgs = "--lang=fr";
  // Nothing is drained before the recording is read. The completions arrive through the message
  // queue, yet the creation handles them itself and returns only when the web view is made or has
  // failed.
  ASSERT_TRUE(window::createWindowWithWebView(*core, settings));
  const fake::Recording& recording = runtime.recording();
  EXPECT_TRUE(recording.called("Settings.put_UserAgent(Agent/1.0)"));
  // Opaque or fully transparent only.
  EXPECT_TRUE(recording.called("Controller.put_DefaultBackgroundColor(255,10,20,30)"));
  // The record's own arguments replace the host's fixed list and are not added to it.
  EXPECT_EQ(recording.browserArguments, L"--lang=fr");
}

struct CallCase {
  const char* name;
  const char* method;
  const char* command;
  const char* key;
  int status;
  std::vector<std::string> headers;  // lines the answer must carry
  std::string body;
};

// The HTTP status says whether the endpoint accepted the request, not whether the command
// succeeded. A command refused by the access list still gets 200, with "Tesvine-Response: error"
// and the reason as a JSON string, while a method other than POST or OPTIONS gets 405 and plain
// text.
TEST_F(Binding, CallsOverTheResourceRequestAreAnsweredWithTheEndpointsAnswers) {
  ASSERT_TRUE(createMain());
  const std::vector<CallCase> cases{
      {"a granted call",
       "POST",
       "plugin%3Aapp%7Cversion",
       kInvokeKey,
       200,
       {"Content-Type: application/json", "Tesvine-Response: ok", "Access-Control-Allow-Origin: *",
        "Access-Control-Expose-Headers: Tesvine-Response"},
       "\"0.2.0\""},
      {"a refused call",
       "POST",
       "plugin%3Awindow%7Cclose",
       kInvokeKey,
       200,
       {"Content-Type: application/json", "Tesvine-Response: error",
        "Access-Control-Allow-Origin: *"},
       "\"Command plugin:window|close not allowed by ACL\""},
      {"OPTIONS",
       "OPTIONS",
       "plugin%3Aapp%7Cversion",
       kInvokeKey,
       200,
       {"Access-Control-Allow-Headers: *", "Access-Control-Allow-Origin: *"},
       ""},
      {"another method",
       "GET",
       "plugin%3Aapp%7Cversion",
       kInvokeKey,
       405,
       {"Content-Type: text/plain", "Access-Control-Allow-Origin: *"},
       "only POST and OPTIONS are allowed"},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto exchange = call(c.method, c.command, callHeaders(kAppOrigin, c.key));
    ASSERT_TRUE(exchange);
    // The command is answered after the request event has returned, so the binding must take a
    // deferral and complete it. A deferral never completed would leave the page's fetch waiting.
    EXPECT_TRUE(exchange->deferred);
    EXPECT_TRUE(exchange->completed);
    EXPECT_TRUE(exchange->answered);
    EXPECT_EQ(exchange->status, c.status);
    // Each line is looked for as a substring, so headers beyond the listed ones do not fail the
    // case.
    for (const auto& line : c.headers) {
      EXPECT_NE(exchange->headers.find(line), std::string::npos) << line << " in\n"
                                                                 << exchange->headers;
    }
    EXPECT_EQ(exchange->body, c.body);
  }
}

TEST_F(Binding, ACallWithAWrongInvokeKeyGetsNoAnswerOfTheHost) {
  ASSERT_TRUE(createMain());
  auto exchange =
      call("POST", "plugin%3Aapp%7Cversion", callHeaders(kAppOrigin, "wrong-invoke-key-000"));
  ASSERT_TRUE(exchange);
  // The request never goes on to the network, and what ends it carries nothing of a call's
  // answer and no cross-origin allowance: the page's fetch fails.
  EXPECT_TRUE(exchange->completed);
  // The exact status is left open on purpose: what matters is that the page cannot take it for an
  // answered call.
  EXPECT_NE(exchange->status, 200);
  EXPECT_EQ(exchange->headers.find("Tesvine-Response"), std::string::npos);
  EXPECT_EQ(exchange->headers.find("Access-Control-Allow-Origin"), std::string::npos);
  EXPECT_EQ(exchange->body, "");
}

TEST_F(Binding, RequestsOutsideTheHostsSchemesAreNotTheBindingsToAnswer) {
  ASSERT_TRUE(createMain());
  EXPECT_FALSE(page().request("GET", "https://app.tesvine.com/index.js", {}, std::nullopt));
  EXPECT_FALSE(page().request("GET", "http://ipc.localhost.example/x", {}, std::nullopt));
}

TEST_F(Binding, AnOwnAssetRequestIsAnsweredByTheAssetScheme) {
  ASSERT_TRUE(createMain());
  auto exchange = page().request("GET", "http://tesvine.localhost/index.html",
                                 {{"Origin", kAppOrigin}}, std::nullopt);
  runtime.drain();
  ASSERT_TRUE(exchange);
  // The application under test has no such asset, so the error itself is the proof: the request
  // reached the asset scheme, and the path arrived there as "index.html", without its leading
  // slash.
  EXPECT_EQ(exchange->status, 500);
  EXPECT_EQ(exchange->body, "asset not found: index.html");
}

struct MessageCase {
  const char* name;
  bool fromFrame;
  const char* topDocument;  // where the top document is when the message comes
  const char* source;
  bool answered;  // the result callback runs; otherwise the error callback does
};

// The remote child frame is the case that tells the rules apart. Its top document is the
// application's, so a check of the top document alone would grant the call. The expected refusal
// shows that the source of the message decides.
TEST_F(Binding, MessagesAreJudgedByTheDocumentThatPostedThem) {
  ASSERT_TRUE(createMain());
  const std::vector<MessageCase> cases{
      {"the top document", false, "https://app.tesvine.com/", "https://app.tesvine.com/", true},
      {"a remote top document", false, "https://elsewhere.example/", "https://elsewhere.example/",
       false},
      {"a remote child frame of the application", true, "https://app.tesvine.com/",
       "https://elsewhere.example/frame.html", false},
      {"the application's own child frame", true, "https://app.tesvine.com/",
       "https://app.tesvine.com/frame.html", true},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(page().navigate(c.topDocument));
    // Cleared after the navigation and before the message, so that the callbacks counted below
    // belong to this case alone.
    runtime.recording().evaluated.clear();
    if (c.fromFrame) {
      page().postMessageFromFrame(fallback("plugin:app|version"), c.source);
    } else {
      page().postMessage(fallback("plugin:app|version"), c.source);
    }
    const auto results = callbacks(11);
    const auto errors = callbacks(12);
    if (c.answered) {
      ASSERT_EQ(results.size(), 1u);
      EXPECT_NE(results[0].find("\"0.2.0\""), std::string::npos) << results[0];
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_TRUE(results.empty());
      // A refusal by the access list is still an answer and runs the error callback once. A wrong
      // invoke key, in the next test, runs neither callback.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("Command plugin:app|version not allowed by ACL"), std::string::npos)
          << errors[0];
    }
  }
}

TEST_F(Binding, AMessageWithAWrongInvokeKeyIsNotAnswered) {
  ASSERT_TRUE(createMain());
  runtime.recording().evaluated.clear();
  // The source is the application's own origin, so the key is the one thing wrong with this
  // message.
  page().postMessage(fallback("plugin:app|version", "wrong-invoke-key-000"), kAppOrigin);
  EXPECT_TRUE(callbacks(11).empty());
  EXPECT_TRUE(callbacks(12).empty());
}

TEST_F(Binding, NewWindowsAreHandledWithoutAWindow) {
  ASSERT_TRUE(createMain());
  // Starts as true so that finding it false afterwards shows the request really reported that no
  // window was given.
  bool gaveWindow = true;
  EXPECT_TRUE(page().requestNewWindow("https://elsewhere.example/", &gaveWindow));
  EXPECT_FALSE(gaveWindow);
  EXPECT_EQ(runtime.recording().controllersCreated, 1);
  EXPECT_EQ(core->windows().lock()->size(), 1u);
}

TEST_F(Binding, ANavigationElsewhereGoesAheadAndCallsFromThereAreRefused) {
  ASSERT_TRUE(createMain());
  ASSERT_TRUE(page().navigate("https://elsewhere.example/page"));
  EXPECT_FALSE(runtime.recording().called("NavigationStartingArgs.put_Cancel(true)"));
  EXPECT_EQ(page().source(), "https://elsewhere.example/page");

  // The invoke key is the right one here. Only the origin differs from a granted call, so the
  // refusal rests on where the document came from, not on the key, and the navigation itself need
  // not be blocked.
  auto exchange = call("POST", "plugin%3Aapp%7Cversion", callHeaders(kRemoteOrigin));
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->status, 200);
  EXPECT_NE(exchange->headers.find("Tesvine-Response: error"), std::string::npos);
  EXPECT_EQ(exchange->body, "\"Command plugin:app|version not allowed by ACL\"");
}

TEST_F(Binding, AnswersAndEventsAreEvaluatedInTheTopDocumentOfTheirOrigin) {
  ASSERT_TRUE(createMain());
  auto webview = core->webviews().lock()->at("main").webview;
  // The second argument names the document the script is meant for. Only its scheme and host go
  // into the guard, and "/some/page" is dropped, so the script runs on any page of that origin.
  // The check is made inside the page, so a document of another origin that has taken its place
  // skips the script.
  webview->evaluate("window.answer = 1", "https://app.tesvine.com/some/page");
  EXPECT_EQ(runtime.recording().evaluated.back(),
            "if (location.protocol === \"https:\" && location.host === \"app.tesvine.com\") {\n"
            "window.answer = 1\n}");
  const std::size_t evaluations = runtime.recording().evaluated.size();
  // A data URL has no host to build the guard from, so the script is not evaluated at all, as the
  // unchanged count shows.
  webview->evaluate("window.answer = 2", "data:text/plain,no host");
  EXPECT_EQ(runtime.recording().evaluated.size(), evaluations);
  EXPECT_EQ(webview->url(), "https://app.tesvine.com/");
}

TEST_F(Binding, APageThatClosesItselfTakesItsWebViewAndHandlersAlong) {
  ASSERT_TRUE(createMain());
  // Taken before the close and asked again after it, so the handler count at the end is that of
  // the very web view that closed.
  FakeWebView& webview = page();
  EXPECT_GT(webview.handlerCount(), 0u);
  webview.closeByPage();
  runtime.drain();
  EXPECT_EQ(runtime.recording().controllersClosed, 1);
  // The environment was held for this one web view, so the store lets go of it when the web view
  // ends.
  EXPECT_EQ(platform.contexts().environmentCount(), 0u);
  // No handler of the binding is left on the runtime's web view.
  EXPECT_EQ(webview.handlerCount(), 0u);
  EXPECT_TRUE(runtime.recording().called("WebView.remove_WebResourceRequested"));
  EXPECT_TRUE(runtime.recording().called("WebView.remove_WebMessageReceived"));
}

TEST_F(Binding, SchemeFiltersCoverWorkersWhereTheRuntimeCanSaySo) {
  struct Case {
    const char* name;
    bool offered;
    std::vector<std::string> filters;
  };
  // Documents, shared workers and service workers (1 | 2 | 4), every resource context (0).
  const std::vector<Case> cases{
      {"a runtime with source kinds",
       true,
       {"WebView.AddWebResourceRequestedFilterWithRequestSourceKinds(http://tesvine.localhost/*, "
        "0, 7)",
        "WebView.AddWebResourceRequestedFilterWithRequestSourceKinds(http://ipc.localhost/*, 0, "
        "7)"}},
      {"an older runtime",
       false,
       {"WebView.AddWebResourceRequestedFilter(http://tesvine.localhost/*, 0)",
        "WebView.AddWebResourceRequestedFilter(http://ipc.localhost/*, 0)"}},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter list below is compared whole, so the calls of the previous case must not be in
    // it. The plan has to be set before the creation too, because that is when the binding finds
    // out what the web view offers.
    runtime.recording().calls.clear();
    runtime.plan().offersRequestSourceKinds = c.offered;
    WindowSettings settings = mainWindow();
    settings.label = "w" + std::to_string(made++);
    ASSERT_TRUE(window::createWindowWithWebView(*core, settings));
    runtime.drain();
    // The shared prefix catches both forms of the call, so the comparison also shows that the
    // binding uses one form and not both: two filters in either case, one for each scheme.
    EXPECT_EQ(callsStartingWith(runtime.recording(), "WebView.AddWebResourceRequestedFilter"),
              c.filters);
    // Either way the host's schemes are the host's to answer.
    auto exchange = page().request("GET", "http://tesvine.localhost/index.html",
                                   {{"Origin", kAppOrigin}}, std::nullopt);
    runtime.drain();
    ASSERT_TRUE(exchange);
    EXPECT_TRUE(exchange->completed);
  }
}

TEST_F(Binding, AGoneFramesSubscriptionsAreRemoved) {
  ASSERT_TRUE(createMain());
  page().postMessageFromFrame(fallback("plugin:app|version"), "https://app.tesvine.com/a.html");
  page().postMessageFromFrame(fallback("plugin:app|version"), "https://app.tesvine.com/b.html");
  // Each frame: its messages and its end.
  EXPECT_EQ(page().frameHandlerCount(), 4u);
  page().destroyFrames();
  runtime.drain();
  EXPECT_EQ(page().frameHandlerCount(), 0u);
  // A frame that comes later is heard as before.
  runtime.recording().evaluated.clear();
  page().postMessageFromFrame(fallback("plugin:app|version"), "https://app.tesvine.com/c.html");
  EXPECT_EQ(callbacks(11).size(), 1u);
  EXPECT_EQ(page().frameHandlerCount(), 2u);
}

struct PendingResizeCase {
  const char* name;
  bool whileScriptsAdded;  // otherwise while the controller is made
  std::function<void(HWND window)> change;
};

TEST_F(Binding, TheWebViewFillsAWindowChangedWhileItIsMade) {
  const auto resize = [](HWND window) {
    // The size is of the whole window and differs from the 800 by 600 it was made with, so the
    // client area is sure to change. The flags leave its position, stacking order and activation
    // alone.
    SetWindowPos(window, nullptr, 0, 0, 1044, 762, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const std::vector<PendingResizeCase> cases{
      {"resized while the controller is made", false, resize},
      {"maximised while the controller is made", false,
       [](HWND window) { ShowWindow(window, SW_MAXIMIZE); }},
      {"resized while a start script is added", true, resize},
  };
  int made = 0;
  for (const PendingResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The callbacks set below refer to locals of this iteration, so the next one must start from
    // an empty plan.
    runtime.plan() = {};
    HWND window = nullptr;
    RECT before{};
    bool changed = false;
    // Changes the window a single time per case, although onHeld runs again for each start script
    // held. It does nothing until the window is known, and it notes the client size first so that
    // the test can prove the change was a real one.
    auto changeOnce = [&] {
      if (changed || !window) return;
      changed = true;
      GetClientRect(window, &before);
      c.change(window);
    };
    runtime.plan().whileControllerPending = [&](HWND container) {
      // The container's parent is the host window. The script case needs this handle as well: it
      // is noted here, while the controller is pending, and used later when the first script is
      // held.
      window = GetParent(container);
      if (!c.whileScriptsAdded) changeOnce();
    };
    if (c.whileScriptsAdded) {
      // Each script's completion waits in the runtime until the window has changed.
      runtime.plan().scripts.delivery = Delivery::Held;
      runtime.plan().onHeld = [&] {
        changeOnce();
        // The release is posted and not made on the spot, so the completion comes from the message
        // queue after the binding's call has returned. The waiting creation handles that queue and
        // so moves on to the next script.
        runtime.post([&] { runtime.releaseHeld(); });
      };
    }
    WindowSettings settings = mainWindow();
    settings.label = "w" + std::to_string(made++);
    ASSERT_TRUE(window::createWindowWithWebView(*core, settings));
    runtime.drain();
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_NE(client.right, before.right);  // the change is one the web view must follow
    auto webview = core->webviews().lock()->at(settings.label).webview;
    EXPECT_EQ(webview->position(), (PhysicalPosition{0, 0}));
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    EXPECT_EQ(webview->size(), (PhysicalSize{static_cast<std::uint32_t>(client.right),
                                             static_cast<std::uint32_t>(client.bottom)}));
    // The controller was given the size the window has now.
    const auto bounds = callsStartingWith(runtime.recording(), "Controller.put_Bounds");
    ASSERT_FALSE(bounds.empty());
    // Earlier bounds may carry the size from before the change, and those of earlier cases are
    // still recorded too, so the last call is the one that counts.
    EXPECT_EQ(bounds.back(), "Controller.put_Bounds(" + std::to_string(client.right) + "x" +
                                 std::to_string(client.bottom) + ")");
  }
}

TEST_F(Binding, TwoWebViewsOfOneProfileShareOneEnvironment) {
  ASSERT_TRUE(createMain());
  WindowSettings second = mainWindow();
  // Only the label differs from the main window's record. The profile folder and browser arguments
  // are the same, which is what lets the two web views share an environment.
  second.label = "second";
  ASSERT_TRUE(window::createWindowWithWebView(*core, second));
  EXPECT_EQ(runtime.recording().environmentsCreated, 1);
  EXPECT_EQ(runtime.recording().controllersCreated, 2);
  EXPECT_EQ(platform.contexts().environmentCount(), 1u);
}

struct OrderCase {
  const char* name;
  std::function<void(FakeRuntime&)> arrange;
  bool created;
  bool quits = false;  // the quit request stays for the event loop
};

TEST_F(Binding, CreationCompletingOutOfTheUsualOrderIsHandled) {
  const std::vector<OrderCase> cases{
      {"every completion inside its call",
       [](FakeRuntime& r) {
         r.plan().environment.delivery = Delivery::Immediate;
         r.plan().controller.delivery = Delivery::Immediate;
         r.plan().scripts.delivery = Delivery::Immediate;
       },
       true},
      {"every completion twice",
       [](FakeRuntime& r) {
         r.plan().environment.delivery = Delivery::Twice;
         r.plan().controller.delivery = Delivery::Twice;
         r.plan().scripts.delivery = Delivery::Twice;
       },
       true},
      {"the controller after its window is gone",
       [](FakeRuntime& r) {
         // Destroys the host window while the creation still waits for the controller. The
         // completion that follows finds no window to fill, and the creation must report a
         // failure.
         r.plan().whileControllerPending = [](HWND container) {
           DestroyWindow(GetParent(container));
         };
       },
       false},
      {"the environment after a quit request",
       [](FakeRuntime& r) {
         r.plan().environment.delivery = Delivery::Held;
         // The environment is held back, so the wait can end only through the quit request. The
         // creation has to give up on it and still leave the request for the event loop.
         r.plan().onHeld = [] { PostQuitMessage(0); };
       },
       false, true},
      {"an environment that is not there",
       [](FakeRuntime& r) { r.plan().environment.nullObject = true; }, false},
      {"a controller refused", [](FakeRuntime& r) { r.plan().controller.result = E_ACCESSDENIED; },
       false},
      {"a start script refused", [](FakeRuntime& r) { r.plan().scripts.result = E_INVALIDARG; },
       false},
  };
  int made = 0;
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.plan() = {};
    c.arrange(runtime);
    WindowSettings settings = mainWindow();
    settings.label = "w" + std::to_string(made++);
    // A profile folder of its own, so that each case makes its own environment.
    settings.dataDirectory = folder / settings.label;
    Status created = window::createWindowWithWebView(*core, settings);
    // What was held arrives late, after the creation gave up.
    runtime.releaseHeld();
    runtime.drain();
    MSG quit;
    // Takes the quit message out of the queue as well as looking for it. Left there, it would end
    // the creation of the next case, which would then fail for the wrong reason.
    const bool quitKept = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    EXPECT_EQ(quitKept, c.quits);
    EXPECT_EQ(static_cast<bool>(created), c.created);
    // A failed creation must leave no entry under its label, and a successful one must be
    // registered.
    EXPECT_EQ(core->webviews().lock()->contains(settings.label), c.created);
    if (!created) {
      EXPECT_TRUE(created.error().starts_with("failed to create webview: WebView2 error: "))
          << created.error();
      // The message must go on after the fixed prefix, so that a failure also names its cause.
      EXPECT_GT(created.error().size(),
                std::string("failed to create webview: WebView2 error: ").size());
    }
  }
}

TEST(RuntimeDetection, AsksTheLoaderForTheInstalledVersion) {
  FakeRuntime runtime;
  EXPECT_TRUE(runtimeAvailable(runtime));
  // No version stands for a machine without the runtime installed.
  runtime.setInstalledVersion(std::nullopt);
  EXPECT_FALSE(runtimeAvailable(runtime));
  EXPECT_TRUE(runtime.recording().called("Runtime.GetAvailableCoreWebView2BrowserVersionString"));
}

TEST(BrowserArguments, FollowTheRecord) {
  const std::string fixed =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
      " --autoplay-policy=no-user-gesture-required";
  struct Case {
    std::optional<std::string> arguments;
    std::optional<std::string> proxy;
    std::string expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, fixed},
      {"--own", "http://proxy.example:8080/", "--own"},
      {std::nullopt, "http://proxy.example:8080/",
       fixed + " --proxy-server=http://proxy.example:8080"},
      {std::nullopt, "http://proxy.example/", fixed + " --proxy-server=http://proxy.example:80"},
      {std::nullopt, "socks5://10.0.0.1:1080", fixed + " --proxy-server=socks5://10.0.0.1:1080"},
      {std::nullopt, "ftp://proxy.example:21", fixed},
      {std::nullopt, "socks5://proxy.example", fixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proxy.value_or("no proxy"));
    EXPECT_EQ(browserArguments(c.arguments, c.proxy), c.expected);
  }
}

}  // namespace
}  // namespace tesvine::platform::windows::webview2
