/*
 * Drives a view with small pages held in memory and checks what reaches the host through its event
 * callbacks. A test fills a WebViewEvents, whose schemeRequest answers the page loads, then opens
 * the view inside runLoop, which runs until a callback calls exitLoop. Pages report back through
 * window.ipc.postMessage, as JSON where several values go in one message. The callbacks write to
 * locals of the test by reference, so those locals must outlive the loop, and most expectations
 * read them after it has ended.
 */
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/window/gtk_native_window.h"
#include "web_view_fixture.h"

namespace tesvine::platform::gtk::testing {
namespace {

HttpResponse corsPreflightAnswer() {
  HttpResponse answer;
  answer.status = 204;
  answer.headers = {{"Access-Control-Allow-Origin", "*"},
                    {"Access-Control-Allow-Headers", "*"},
                    {"Access-Control-Allow-Methods", "POST"}};
  return answer;
}

TEST_F(WebViewTest, SchemeRequestArrivesWholeAndALateAnswerFromAWorkerReachesThePage) {
  const std::map<std::string, std::string> pages = {{"index.html", R"html(<script>
    fetch('ipc://localhost/echo?x=1', {method: 'POST',
        headers: {'Content-Type': 'text/plain', 'X-Probe': 'probe-value'},
        body: 'hello\u0000world'})
      .then(async (r) => window.ipc.postMessage(JSON.stringify({status: r.status,
          type: r.headers.get('content-type'), extra: r.headers.get('x-answer'),
          body: await r.text()})))
      .catch((e) => window.ipc.postMessage('failed: ' + e));
  </script>)html"}};
  // Stays empty unless the POST itself arrives, since page loads and the preflight return before
  // it is set.
  std::optional<HttpRequest> call;
  std::vector<std::thread> workers;
  std::string message;
  std::string documentUrl;

  WebViewEvents events;
  events.schemeRequest = [&](const std::string& scheme, HttpRequest request,
                             HttpResponder respond) {
    // Page loads and the page's fetch come through this one handler, so the scheme tells them
    // apart.
    if (scheme == "tvtest") return servePages(pages, request, respond);
    if (request.method == "OPTIONS") return respond(corsPreflightAnswer());
    call = request;
    // The responder moves into the worker, so the answer may come after this handler has returned
    // and from a thread other than the loop's.
    workers.emplace_back([respond = std::move(respond)] {
      HttpResponse answer;
      answer.status = 202;
      // X-Answer has to be named in Access-Control-Expose-Headers, or the page's
      // headers.get('x-answer') would give null across origins.
      answer.headers = {{"Content-Type", "application/json"},
                        {"X-Answer", "yes"},
                        {"Access-Control-Allow-Origin", "*"},
                        {"Access-Control-Expose-Headers", "X-Answer"}};
      const std::string body = R"({"ok":true})";
      answer.body.assign(body.begin(), body.end());
      respond(std::move(answer));
    });
  };
  events.messagePosted = [&](std::string text, std::string url, bool) {
    message = std::move(text);
    documentUrl = std::move(url);
    exitLoop();
  };

  int code = runLoop([&] { open(viewDescription("index.html"), std::move(events)); });
  // Joined before the first ASSERT, which returns from the test when it fails: destroying a thread
  // that is still joinable ends the whole program.
  for (auto& worker : workers) worker.join();
  ASSERT_EQ(code, 0) << "the page never answered";

  ASSERT_TRUE(call);
  EXPECT_EQ(call->method, "POST");
  EXPECT_EQ(call->url, "ipc://localhost/echo?x=1");
  // The page sent this as X-Probe; the lookup has to find it under lower case too.
  const std::string* probe = findHeader(call->headers, "x-probe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(*probe, "probe-value");
  ASSERT_TRUE(call->body);
  // The length is given because the literal holds a NUL: 5 + 1 + 5 = 11 bytes. Without it the
  // expected string would end after "hello".
  EXPECT_EQ(std::string(call->body->begin(), call->body->end()), std::string("hello\0world", 11));

  // With exceptions off, text that is not JSON, such as the page's "failed: ..." message, gives a
  // discarded value, and the next line prints it.
  auto answer = nlohmann::json::parse(message, nullptr, false);
  ASSERT_FALSE(answer.is_discarded()) << message;
  EXPECT_EQ(answer["status"], 202);
  EXPECT_EQ(answer["type"], "application/json");
  EXPECT_EQ(answer["extra"], "yes");
  EXPECT_EQ(answer["body"], R"({"ok":true})");
  // The origin the bridge world read in the posting document.
  EXPECT_EQ(documentUrl, "tvtest://localhost");
}

TEST_F(WebViewTest, MessagesArriveAsTextWithTheirDocumentsOriginAndOtherValuesAreDropped) {
  const std::map<std::string, std::string> pages = {{"index.html", R"html(<script>
    window.ipc.postMessage({not: 'text'});
    window.ipc.postMessage(42);
    window.ipc.postMessage('a\u0000b');
    window.ipc.postMessage('done');
  </script>)html"}};
  std::vector<std::string> messages;
  std::vector<std::string> urls;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePages(pages, request, respond);
  };
  events.messagePosted = [&](std::string text, std::string url, bool) {
    messages.push_back(text);
    urls.push_back(url);
    // The page posts "done" last, so a value wrongly let through before it would already be in the
    // list.
    if (text == "done") exitLoop();
  };
  ASSERT_EQ(runLoop([&] { open(viewDescription("index.html"), std::move(events)); }), 0);
  EXPECT_EQ(messages, (std::vector<std::string>{std::string("a\0b", 3), "done"}));
  EXPECT_EQ(urls, (std::vector<std::string>{"tvtest://localhost", "tvtest://localhost"}));
}

TEST_F(WebViewTest, StartScriptsRunInOrderBeforeThePageAndMainFrameOnlyStaysInTheTopFrame) {
  const std::string push = "(window.__order = window.__order || []).push";
  // The flag keeps a script to the top frame. Each script appends its letter to the array of its
  // own window, so the top frame collects a, b and c, while the iframe gets only b.
  std::vector<StartScript> scripts = {
      {push + "('a')", true}, {push + "('b')", false}, {push + "('c')", true}};
  // The top frame's order is read while the page is parsed, which shows the scripts ran before it.
  // The iframe is read in its onload, when its own document is complete.
  const std::map<std::string, std::string> pages = {{"index.html", R"html(<script>
        const topOrder = (window.__order || []).join(',');
        const topIpc = typeof window.ipc;
        function done() {
          const frame = document.querySelector('iframe').contentWindow;
          window.ipc.postMessage(JSON.stringify({top: topOrder, topIpc,
              frame: (frame.__order || []).join(','), frameIpc: typeof frame.ipc}));
        }
      </script><iframe src="frame.html" onload="done()"></iframe>)html"},
                                                    {"frame.html", "<p>frame</p>"}};
  std::string message;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePages(pages, request, respond);
  };
  events.messagePosted = [&](std::string text, std::string, bool) {
    message = std::move(text);
    exitLoop();
  };
  ASSERT_EQ(runLoop([&] { open(viewDescription("index.html", scripts), std::move(events)); }), 0);
  auto seen = nlohmann::json::parse(message, nullptr, false);
  ASSERT_FALSE(seen.is_discarded()) << message;
  EXPECT_EQ(seen["top"], "a,b,c");
  EXPECT_EQ(seen["topIpc"], "object");
  EXPECT_EQ(seen["frame"], "b");
  EXPECT_EQ(seen["frameIpc"], "undefined");
}

TEST_F(WebViewTest, NavigationsAreAskedFirstAndNewWindowsAreRefused) {
  const std::map<std::string, std::string> pages = {
      {"index.html", R"html(<script>
        const opened = window.open('tvtest://localhost/other.html', '_blank');
        window.ipc.postMessage('opened: ' + opened);
        location.href = 'blocked.html';
      </script>)html"},
      {"blocked.html", "<script>window.ipc.postMessage('blocked page ran')</script>"},
      {"allowed.html", "<script>window.ipc.postMessage('allowed page ran')</script>"},
      {"other.html", "<script>window.ipc.postMessage('other page ran')</script>"}};
  std::vector<std::string> asked;
  std::vector<std::string> messages;
  std::vector<std::string> finished;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePages(pages, request, respond);
  };
  events.navigationRequested = [&](const std::string& url) {
    // Noted before the decision, so refused addresses are listed as well.
    asked.push_back(url);
    if (url != pageUrl("blocked.html")) return true;
    // Refused: the page stays; go on from the host side.
    platform_->eventLoop().post(
        [&] { view_->evaluate("location.href = 'allowed.html'", pageUrl("index.html")); });
    // The evaluation above is posted, so it runs only after this refusal has been returned to the
    // engine.
    return false;
  };
  events.pageLoad = [&](PageLoad load, const std::string& url) {
    if (load == PageLoad::Finished) finished.push_back(url);
  };
  events.messagePosted = [&](std::string text, std::string, bool) {
    messages.push_back(text);
    if (text == "allowed page ran") exitLoop();
  };
  ASSERT_EQ(runLoop([&] { open(viewDescription("index.html"), std::move(events)); }), 0);
  EXPECT_EQ(messages, (std::vector<std::string>{"opened: null", "allowed page ran"}));
  // other.html is missing here: window.open gave null without the host being asked about its
  // address.
  EXPECT_EQ(asked, (std::vector<std::string>{pageUrl("index.html"), pageUrl("blocked.html"),
                                             pageUrl("allowed.html")}));
  // Only the first entry is checked, because allowed.html posts its message while still being
  // parsed and the loop may end before its load finishes.
  EXPECT_EQ(finished.front(), pageUrl("index.html"));
  EXPECT_EQ(view_->url(), pageUrl("allowed.html"));
}

TEST_F(WebViewTest, DroppedAnswersFailTheFetchAndAHeldAnswerSurvivesTheViewGoingAway) {
  // Plain string bodies without headers of their own need no preflight, so the handler has no
  // OPTIONS case.
  const std::map<std::string, std::string> pages = {{"index.html", R"html(<script>
    fetch('ipc://localhost/hold', {method: 'POST', body: 'x'});
    fetch('ipc://localhost/drop', {method: 'POST', body: 'x'})
      .then(() => window.ipc.postMessage('answered'), () => window.ipc.postMessage('rejected'));
  </script>)html"}};
  // Declared outside the callbacks so that the responder outlives the view it came from.
  std::optional<HttpResponder> held;
  std::vector<std::thread> workers;
  std::string message;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string& scheme, HttpRequest request,
                             HttpResponder respond) {
    if (scheme == "tvtest") return servePages(pages, request, respond);
    if (request.url == "ipc://localhost/hold") {
      held = std::move(respond);
    } else {
      // The last copy of the responder dies off the main thread, unanswered.
      workers.emplace_back([respond = std::move(respond)]() mutable { respond = nullptr; });
    }
  };
  events.messagePosted = [&](std::string text, std::string, bool) {
    message = std::move(text);
    // Posted so that the view is not destroyed inside one of its own callbacks.
    platform_->eventLoop().post([&] {
      view_.reset();  // the held request is still open
      ASSERT_TRUE(held);
      (*held)(htmlResponse("too late"));
      held.reset();
      exitLoop();
    });
  };
  ASSERT_EQ(runLoop([&] { open(viewDescription("index.html"), std::move(events)); }), 0);
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(message, "rejected");
  EXPECT_FALSE(view_);
  // Dropping the view must leave its window open and showing.
  ASSERT_TRUE(window_);
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(WebViewTest, APageClosingItselfRemovesTheViewButKeepsTheWindow) {
  // The timeout lets the page's script finish before the page closes itself.
  const std::map<std::string, std::string> pages = {
      {"index.html", "<script>setTimeout(() => window.close(), 0)</script>"}};
  bool closed = false;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePages(pages, request, respond);
  };
  events.closedByPage = [&] {
    closed = true;
    exitLoop();
  };
  ASSERT_EQ(runLoop([&] { open(viewDescription("index.html"), std::move(events)); }), 0);
  EXPECT_TRUE(closed);
  // The view object is still owned by the test after the page has closed, and it answers with an
  // empty address.
  EXPECT_EQ(view_->url(), "");
  auto* window = dynamic_cast<GtkNativeWindow*>(window_.get());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->widget(), nullptr);
  // A GtkBin holds at most one child, so null means the view's widget has left the window.
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window->widget())), nullptr);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
