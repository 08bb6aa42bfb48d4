/*
 * Sends messages through channels of a running BridgeApp and reads the scripts that the
 * application then evaluates in the web view. A message below the direct limit travels inside the
 * runCallback script; a larger one is parked in the core's pending channel data, and the script
 * makes the page fetch it by its identifier. The helpers play the page's part: one takes the
 * identifier out of the script, the other makes the fetch call with it. The remaining tests settle
 * who may collect parked data, how often, and when it is dropped.
 */
#include "bridge/channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <utility>
#include <vector>

#include "bridge_app.h"
#include "context/page_contract.h"
#include "window/window_assembly.h"

namespace tesvine::bridge {
namespace {

using testing::bodyText;
using testing::BridgeApp;
using testing::headerOf;
using tesvine::testing::jsonObjectOfSize;

const std::string kRun = "window.__TESVINE_INTERNALS__.runCallback(";

// The data identifier a fetch script names, checking the rest of the script on the way.
std::optional<std::uint32_t> fetchedDataId(const std::string& script, std::uint32_t callback,
                                           std::optional<std::uint32_t> index) {
  // A host channel hands the callback the bare response, while a page channel wraps it together
  // with the message's index.
  const std::string answer =
      index ? "{ message: response, index: " + std::to_string(*index) + " }" : "response";
  // The braces of the answer are escaped because a regular expression reads them as a repeat
  // count; index 1 becomes \{ message: response, index: 1 \}. The only capture is the data
  // identifier.
  const std::regex pattern(
      R"(window\.__TESVINE_INTERNALS__\.invoke\('plugin:__TESVINE_CHANNEL__\|fetch', null, )"
      R"(\{ headers: \{ 'Tesvine-Channel-Id': '(\d+)' \} \}\)\.then\(\(response\) => )"
      R"(window\.__TESVINE_INTERNALS__\.runCallback\()" +
      std::to_string(callback) + ", " +
      std::regex_replace(answer, std::regex(R"([{}])"), R"(\$&)") +
      R"(\)\)\.catch\(console\.error\))");
  std::smatch match;
  // The whole script has to match, so extra text, another callback or another index also ends in
  // nullopt.
  if (!std::regex_match(script, match, pattern)) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(match[1]));
}

// The pattern repeats every 251 bytes and so does not line up with blocks of 256: byte 256 holds
// 5, not 0. Bytes moved by such a block would show in a comparison.
bridge::Bytes counting(std::size_t size) {
  bridge::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

// Writes no spaces after the commas, because the result is compared character by character with
// the array in the script.
std::string asArray(const bridge::Bytes& bytes) {
  std::string text = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) text += (i ? "," : "") + std::to_string(bytes[i]);
  return text + "]";
}

// Here ok follows the Tesvine-Response header and not the HTTP status. It stays false, with both
// texts empty, when there was no response.
struct Fetched {
  bool ok = false;
  std::string contentType;
  std::string body;
};

Fetched fetch(BridgeApp& app, const std::string& dataId, const std::string& webview = "main") {
  platform::HttpRequest request = app.callRequest("plugin:__TESVINE_CHANNEL__|fetch", "", "");
  // Any Content-Type from callRequest is removed, and the identifier goes in a header of its own,
  // as in the script's invoke options.
  std::erase_if(request.headers, [](const auto& h) { return h.name == "Content-Type"; });
  request.headers.push_back({"Tesvine-Channel-Id", dataId});
  auto answer = app.call(std::move(request), webview);
  // Holds for refused fetches too: each request gets exactly one answer.
  EXPECT_EQ(answer->answers, 1);
  if (!answer->response) return {};
  return {headerOf(*answer->response, "Tesvine-Response") == "ok",
          headerOf(*answer->response, "Content-Type"), bodyText(*answer->response)};
}

TEST(Channel, SmallJsonGoesInsideTheScript) {
  BridgeApp app;
  app.run([&] {
    // The direct limit is exclusive: one below it still goes inside the script, and the next test
    // shows that the limit itself does not.
    const std::string text = jsonObjectOfSize(kDirectJsonLimit - 1).value();
    ASSERT_TRUE(Channel::host(*app.core, "main", 5).send(text));
    EXPECT_EQ(app.evaluated().back(), kRun + "5, " + text + ")");
  });
}

TEST(Channel, LargeJsonIsFetchedOnceByThePage) {
  BridgeApp app;
  app.run([&] {
    const std::string text = jsonObjectOfSize(kDirectJsonLimit).value();
    ASSERT_TRUE(Channel::host(*app.core, "main", 5).send(text));
    const auto dataId = fetchedDataId(app.evaluated().back(), 5, std::nullopt);
    ASSERT_TRUE(dataId) << app.evaluated().back().substr(0, 300);

    const Fetched first = fetch(app, std::to_string(*dataId));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.contentType, "application/json");
    EXPECT_EQ(first.body, text);

    // The first fetch took the data out of the store, so the same identifier now finds nothing.
    // The error is itself JSON text, hence the quotes within the body.
    const Fetched second = fetch(app, std::to_string(*dataId));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.body, "\"data not found\"");
  });
}

TEST(Channel, RawBytesArriveAsAnArrayBufferOrAreFetched) {
  BridgeApp app;
  app.run([&] {
    const Channel channel = Channel::host(*app.core, "main", 6);
    // As with JSON, the last size sent inline is one below the limit. The page gets the buffer of
    // a Uint8Array, not the array itself.
    const bridge::Bytes small = counting(kDirectBytesLimit - 1);
    ASSERT_TRUE(channel.send(small));
    EXPECT_EQ(app.evaluated().back(), kRun + "6, new Uint8Array(" + asArray(small) + ").buffer)");

    const bridge::Bytes large = counting(kDirectBytesLimit);
    ASSERT_TRUE(channel.send(large));
    const auto dataId = fetchedDataId(app.evaluated().back(), 6, std::nullopt);
    ASSERT_TRUE(dataId);
    const Fetched fetched = fetch(app, std::to_string(*dataId));
    EXPECT_TRUE(fetched.ok);
    EXPECT_EQ(fetched.contentType, "application/octet-stream");
    EXPECT_EQ(fetched.body, std::string(large.begin(), large.end()));
  });
}

TEST(Channel, PageChannelMessagesCarryTheirIndex) {
  BridgeApp app;
  app.run([&] {
    // Scripts may have been evaluated before this call, so the new ones are counted from here.
    const std::size_t before = app.evaluated().size();
    auto answer = app.call(app.callRequest(
        "plugin:test|channel",
        R"({"onMessage":"__CHANNEL__:77","messages":[{"json":10},{"json":9000},{"bytes":3}]})"));
    ASSERT_TRUE(answer->response);
    EXPECT_EQ(headerOf(*answer->response, "Tesvine-Response"), "ok");

    const auto& scripts = app.evaluated();
    // Each message has led to one script by the time the call returns, in sending order. The size
    // is asserted first because the lines below index into the list.
    ASSERT_EQ(scripts.size(), before + 3);
    EXPECT_EQ(scripts[before],
              kRun + "77, { message: " + jsonObjectOfSize(10).value() + ", index: 0 })");
    // The fetched message takes index 1 between its inline neighbours 0 and 2. Its content needs
    // another round trip, so the index is what still tells its place.
    const auto dataId = fetchedDataId(scripts[before + 1], 77, 1u);
    ASSERT_TRUE(dataId) << scripts[before + 1];
    EXPECT_EQ(scripts[before + 2],
              kRun + "77, { message: new Uint8Array([0,1,2]).buffer, index: 2 })");
    EXPECT_EQ(fetch(app, std::to_string(*dataId)).body, jsonObjectOfSize(9000).value());

    // A second channel on the same callback counts on its own.
    app.call(app.callRequest("plugin:test|channel",
                             R"({"onMessage":"__CHANNEL__:77","messages":[true]})"));
    EXPECT_EQ(app.evaluated().back(), kRun + "77, { message: true, index: 0 })");
  });
}

TEST(Channel, OnlyTheWebViewAMessageWasSentToMayFetchIt) {
  BridgeApp app;
  app.run([&] {
    WindowSettings other;
    other.label = "other";
    ASSERT_TRUE(window::createWindowWithWebView(*app.core, other));
    ASSERT_TRUE(Channel::host(*app.core, "main", 5).send(jsonObjectOfSize(9000).value()));
    const auto dataId = fetchedDataId(app.evaluated().back(), 5, std::nullopt);
    ASSERT_TRUE(dataId);

    // The stranger has to try first: after the owner's fetch the data would be gone for everyone.
    // The owner's success then shows that a refused fetch does not use the data up.
    const Fetched stranger = fetch(app, std::to_string(*dataId), "other");
    EXPECT_FALSE(stranger.ok);
    EXPECT_EQ(stranger.body, "\"data not found\"");
    const Fetched owner = fetch(app, std::to_string(*dataId));
    EXPECT_TRUE(owner.ok);
    EXPECT_EQ(owner.body, jsonObjectOfSize(9000).value());
  });
}

TEST(Channel, FetchWithoutAUsableIdentifierIsRefused) {
  BridgeApp app;
  app.run([&] {
    // The value 4294967296 is one past the range of a uint32_t, and the last one has a control
    // character after a valid digit. By contrast, 12345 below is well formed and merely names
    // nothing parked, so it gets the other error.
    for (const char* header : {"", "abc", "-1", "4294967296", "1\x01"}) {
      const Fetched fetched = fetch(app, header);
      EXPECT_FALSE(fetched.ok) << header;
      EXPECT_EQ(fetched.body, "\"missing channel id header\"") << header;
    }
    EXPECT_EQ(fetch(app, "12345").body, "\"data not found\"");
  });
}

TEST(Channel, ACommandRefusesAChannelArgumentThatNamesNoChannel) {
  BridgeApp app;
  app.run([&] {
    // The prefix is right but abc is no number. With an empty message list, the refusal can only
    // come from the channel argument.
    auto answer = app.call(
        app.callRequest("plugin:test|channel", R"({"onMessage":"__CHANNEL__:abc","messages":[]})"));
    ASSERT_TRUE(answer->response);
    EXPECT_EQ(
        bodyText(*answer->response),
        R"("invalid channel value `__CHANNEL__:abc`, expected a string in the `__CHANNEL__:ID` format")");
  });
}

// A later document in the same web view must not receive what was meant for the one
// before: neither messages of its channels nor the data parked for them.
TEST(Channel, NothingOfAReplacedDocumentReachesTheNextOne) {
  BridgeApp app;
  app.run([&] {
    // Created before the reload, so this channel belongs to the document that is about to be
    // replaced.
    const Channel pageChannel = Channel::page(*app.core, "main", 31);
    ASSERT_TRUE(Channel::host(*app.core, "main", 5).send(jsonObjectOfSize(9000).value()));
    const auto dataId = fetchedDataId(app.evaluated().back(), 5, std::nullopt);
    ASSERT_TRUE(dataId);

    app.platform.reload("main");
    const std::size_t before = app.evaluated().size();
    // Sending to a replaced document reports success and evaluates nothing, whether the message is
    // small or large enough to be parked.
    EXPECT_TRUE(pageChannel.send(std::string("1")));
    EXPECT_TRUE(pageChannel.send(jsonObjectOfSize(9000).value()));
    EXPECT_EQ(app.evaluated().size(), before);
    EXPECT_EQ(fetch(app, std::to_string(*dataId)).body, "\"data not found\"");

    // The new document's own channels work as before.
    const Channel fresh = Channel::page(*app.core, "main", 32);
    EXPECT_TRUE(fresh.send(std::string("2")));
    EXPECT_EQ(app.evaluated().back(), kRun + "32, { message: 2, index: 0 })");
  });
}

TEST(Channel, AMessageOverTheLimitFailsWithItsTextAndNothingIsParked) {
  BridgeApp app;
  app.run([&] {
    const Channel channel = Channel::page(*app.core, "main", 9);
    const std::size_t before = app.evaluated().size();
    // One byte over the limit of 67108864, which is 64 * 1024 * 1024.
    Status sent = channel.send(bridge::Bytes(contract::kMaxChannelMessageBytes + 1, 1));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "the channel message is larger than the limit of 67108864 bytes");
    EXPECT_EQ(app.evaluated().size(), before);
    EXPECT_EQ(app.core->pendingChannelData().lock()->size(), 0u);

    ASSERT_TRUE(channel.send(counting(2000)));
    // Index 1 is expected for the first message that gets through, because the refused one has
    // already used up index 0.
    const auto dataId = fetchedDataId(app.evaluated().back(), 9, 1);
    ASSERT_TRUE(dataId);
    EXPECT_TRUE(fetch(app, std::to_string(*dataId)).ok);
  });
}

// Data nobody fetched goes with its document: a navigation, a reload, the page closing its
// web view, or the window going away.
TEST(Channel, UnfetchedDataIsReleasedWhenItsWebViewNavigatesOrGoesAway) {
  // Each entry makes only the web view "other" leave its document; "main" stays as it was.
  const std::vector<std::pair<std::string, std::function<void(BridgeApp&)>>> cases = {
      {"navigation",
       [](BridgeApp& app) { app.platform.navigate("other", "https://app.tesvine.com/next"); }},
      {"reload", [](BridgeApp& app) { app.platform.reload("other"); }},
      {"closed by the page", [](BridgeApp& app) { app.platform.closeByPage("other"); }},
      {"window destroyed", [](BridgeApp& app) { app.platform.destroyWindow("other"); }},
  };
  for (const auto& [name, leave] : cases) {
    SCOPED_TRACE(name);
    BridgeApp app;
    // Taken by a name of its own: Clang 14, which tools/tidy reads the tests with, cannot
    // capture a structured binding.
    app.run([&, &leaveBy = leave] {
      WindowSettings other;
      other.label = "other";
      ASSERT_TRUE(window::createWindowWithWebView(*app.core, other));
      // Both channels use callback 4, so the data can be told apart only by the web view's label.
      // The sizes differ to show whose bytes are left.
      ASSERT_TRUE(Channel::page(*app.core, "other", 4).send(counting(5000)));
      ASSERT_TRUE(Channel::page(*app.core, "main", 4).send(counting(3000)));
      EXPECT_EQ(app.core->pendingChannelData().lock()->waitingBytes("other"), 5000u);

      leaveBy(app);
      // The data is locked only after the web view has left, since leaving has to change that same
      // data.
      const auto data = app.core->pendingChannelData().lock();
      EXPECT_EQ(data->waitingBytes("other"), 0u);
      EXPECT_EQ(data->waitingBytes("main"), 3000u);
      EXPECT_EQ(data->size(), 1u);
    });
  }
}

TEST(Channel, SendingFailsOnceTheApplicationIsGone) {
  // Declared outside the block so that the channel outlives the application, which is destroyed at
  // the closing brace. Sending must then fail and not reach for the core that is gone.
  std::optional<Channel> channel;
  {
    BridgeApp app;
    app.run([&] { channel = Channel::host(*app.core, "main", 1); });
  }
  EXPECT_FALSE(channel->send(std::string("1")));
}

}  // namespace
}  // namespace tesvine::bridge
