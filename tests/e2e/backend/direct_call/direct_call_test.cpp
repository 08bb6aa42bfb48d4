// Calls sent by the web-process module: what reaches the host, and what a page and its frames
// can see of the module's function.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "web_view_fixture.h"

namespace tesvine::platform::gtk::testing {
namespace {

constexpr const char* kKey = "direct-call-test-key";

class DirectCallTest : public WebViewTest {
 protected:
  // A view of index.html whose calls may come straight from the page world, under kKey.
  static WebViewDescription directCallView(const std::vector<StartScript>& scripts) {
    WebViewDescription description = viewDescription("index.html", scripts);
    description.messageRelay->replyHandler = "ipcReply";
    description.messageRelay->directCall = "__TEST_DIRECT__";
    description.messageRelay->invokeKey = kKey;
    return description;
  }

  void dropViewAndExit() {
    view_.reset();
    g_timeout_add(
        300,
        [](gpointer self) {
          static_cast<DirectCallTest*>(self)->exitLoop();
          return G_SOURCE_REMOVE;
        },
        this);
  }
};

TEST_F(DirectCallTest, DirectCallsCarryKeyAndTheDocumentsOwnOriginAndTheirReplies) {
  // Every frame notes whether it was given the function; the top frame keeps it, as the
  // bridge's sender does, and takes it out of the page's sight.
  std::vector<StartScript> scripts = {
      {"window.__given = typeof window.__TEST_DIRECT__", false},
      {"window.__send = window.__TEST_DIRECT__; delete window.__TEST_DIRECT__", true}};
  const std::map<std::string, std::string> pages = {{"index.html", R"html(<script>
        const seen = {given: window.__given, left: typeof window.__TEST_DIRECT__};
        // A URL changed by the page keeps its origin.
        history.pushState(null, '', '/elsewhere/page.html?x#y');
        seen.refused = [window.__send(42, () => {}), window.__send('{}'), window.__send('{}', 1)];
        function done() {
          seen.frame = document.querySelector('iframe').contentWindow.__given;
          window.__send('{"cmd":"first"}', (reply) => {
            seen.reply = reply;
            window.__send('{"cmd":"bytes"}', (text, bytes) => {
              seen.bytes = [text, bytes instanceof ArrayBuffer, Array.from(new Uint8Array(bytes))];
              window.__send('{"cmd":"unanswered"}', (reply) => { seen.late = reply; });
              window.__send('{"cmd":"last"}', () => window.ipc.postMessage(JSON.stringify(seen)));
            });
          });
        }
      </script><iframe src="frame.html" onload="done()"></iframe>)html"},
                                                    {"frame.html", "<p>frame</p>"}};
  WebViewDescription description = directCallView(scripts);

  std::vector<std::string> calls;
  std::string seenText;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePages(pages, request, respond);
  };
  events.messageWithReply = [&](std::optional<std::string> text,
                                std::optional<std::vector<std::uint8_t>>, MessageReplier reply) {
    ASSERT_TRUE(text);
    calls.push_back(*text);
    if (text->find("bytes") != std::string::npos) {
      ASSERT_TRUE(reply.withBytes);
      reply.withBytes("bytes beside", {0, 0x7F, 0x80, 0xC3, 0xFF});
      return;
    }
    // The unanswered call's replier goes without answering.
    if (text->find("unanswered") == std::string::npos) reply("answer to " + *text);
  };
  events.messagePosted = [&](std::string text, std::string, bool) {
    seenText = std::move(text);
    exitLoop();
  };
  ASSERT_EQ(runLoop([&] { open(description, std::move(events)); }), 0);

  const std::string prefix = std::string(kKey) + "\ntvtest://localhost\n";
  EXPECT_EQ(calls, (std::vector<std::string>{
                       prefix + R"({"cmd":"first"})", prefix + R"({"cmd":"bytes"})",
                       prefix + R"({"cmd":"unanswered"})", prefix + R"({"cmd":"last"})"}));
  auto seen = nlohmann::json::parse(seenText, nullptr, false);
  ASSERT_FALSE(seen.is_discarded()) << seenText;
  EXPECT_EQ(seen["given"], "function");
  EXPECT_EQ(seen["left"], "undefined");
  EXPECT_EQ(seen["frame"], "undefined");
  EXPECT_EQ(seen["refused"], nlohmann::json::parse("[false, false, false]"));
  EXPECT_EQ(seen["reply"], "answer to " + prefix + R"({"cmd":"first"})");
  // Raw bytes come beside the text, in a buffer of their own.
  EXPECT_EQ(seen["bytes"],
            nlohmann::json::parse(R"(["bytes beside", true, [0, 127, 128, 195, 255]])"));
  // An empty reply is no answer: the callback never runs.
  EXPECT_FALSE(seen.contains("late"));
}

// Each document's function speaks for that document's origin, also where the top frame moves
// on to another origin.
TEST_F(DirectCallTest, DirectCallsOfANewDocumentCarryItsOrigin) {
  std::vector<StartScript> scripts = {
      {"window.__send = window.__TEST_DIRECT__; delete window.__TEST_DIRECT__", true}};
  const std::map<std::string, std::string> pages = {
      {"tvtest://localhost/index.html", R"html(<script>
        window.__send('{"cmd":"first"}', () => { location.href = 'tvtest://second/next.html'; });
      </script>)html"},
      {"tvtest://second/next.html", R"html(<script>
        window.__send('{"cmd":"second"}', () => window.ipc.postMessage('done'));
      </script>)html"}};
  WebViewDescription description = directCallView(scripts);

  std::vector<std::string> calls;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePagesByUrl(pages, request, respond);
  };
  events.messageWithReply = [&](std::optional<std::string> text,
                                std::optional<std::vector<std::uint8_t>>, MessageReplier reply) {
    ASSERT_TRUE(text);
    calls.push_back(*text);
    reply("ok");
  };
  events.messagePosted = [&](std::string, std::string, bool) { exitLoop(); };
  ASSERT_EQ(runLoop([&] { open(description, std::move(events)); }), 0);

  const std::string key(kKey);
  EXPECT_EQ(calls, (std::vector<std::string>{key + "\ntvtest://localhost\n{\"cmd\":\"first\"}",
                                             key + "\ntvtest://second\n{\"cmd\":\"second\"}"}));
}

// A call's handler may drop the view while calls that arrived with it wait behind it: they
// are not handed on to a view that is gone.
TEST_F(DirectCallTest, AViewDroppedWhileTakingACallTakesNoMoreOfThem) {
  std::vector<StartScript> scripts = {
      {"window.__send = window.__TEST_DIRECT__; delete window.__TEST_DIRECT__", true}};
  const std::map<std::string, std::string> pages = {{"index.html", R"html(<script>
        for (let i = 0; i < 20; i += 1) window.__send(`{"cmd":"c${i}"}`, () => {});
      </script>)html"}};
  std::vector<std::string> calls;
  WebViewEvents events;
  events.schemeRequest = [&](const std::string&, HttpRequest request, HttpResponder respond) {
    servePages(pages, request, respond);
  };
  events.messageWithReply = [&](std::optional<std::string> text,
                                std::optional<std::vector<std::uint8_t>>, MessageReplier) {
    calls.push_back(text.value_or(""));
    if (calls.size() > 1) return;
    // This handler goes with the view, so nothing of it is read once the view is dropped.
    dropViewAndExit();
  };
  ASSERT_EQ(runLoop([&] { open(directCallView(scripts), std::move(events)); }), 0);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace tesvine::platform::gtk::testing
