/*
 * Checks how a request URL becomes an asset path and how the answer is built from it. The first
 * test covers the path cleaning alone, and the other two send whole requests through
 * `answerAssetRequest`, with an empty store and with a small one. Responses are judged by status,
 * body and headers, including the allowed origin, which echoes the window origin passed in.
 */
#include "window/asset_protocol.h"

#include <gtest/gtest.h>

namespace tesvine::window {
namespace {

std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(AssetProtocol, CleansTheRequestPath) {
  // Query and fragment are cut before the trailing slash is removed, so `/a/b/?x=1#top` gives
  // `a/b`. Only one slash is taken from each end, which leaves `dir/` from `/dir//`.
  // Percent-decoding comes after that, so `%2Fetc` keeps its slash, and an empty path becomes
  // `index.html`.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"tesvine://localhost/index.html", "index.html"},
      {"tesvine://localhost/", "index.html"},
      {"tesvine://localhost", "index.html"},
      {"http://tesvine.localhost/a/b/", "a/b"},
      {"tesvine://localhost/a/b/?x=1#top", "a/b"},
      {"tesvine://localhost/x#frag/", "x"},
      {"tesvine://localhost?only=query", "index.html"},
      {"tesvine://localhost/a%20b.js?q", "a b.js"},
      {"tesvine://localhost/caf%C3%A9", "caf\xC3\xA9"},
      {"tesvine://localhost/%2Fetc", "/etc"},
      {"tesvine://localhost/dir//", "dir/"},
      {"tesvine://localhost/bad%zzescape", "bad%zzescape"},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(assetPath(url), path) << url;
}

TEST(AssetProtocol, AMissAnswers500WithThePathAndTheWindowOrigin) {
  // With no documents there is not even an `index.html` to fall back on, so a miss shows as an
  // error.
  EmbeddedAssets none;
  for (auto [url, path] : {std::pair{"tesvine://localhost/index.html", "index.html"},
                           std::pair{"tesvine://localhost/", "index.html"},
                           std::pair{"tesvine://localhost/a/b/?q#f", "a/b"}}) {
    auto response = answerAssetRequest({"GET", url, {}, std::nullopt}, none, "https://a.example");
    EXPECT_EQ(response.status, 500);
    // The message names the cleaned path, not the URL: the third request reports `a/b` without its
    // slash, query or fragment.
    EXPECT_EQ(text(response.body), std::string("asset not found: ") + path);
    // `findHeader` gives a null pointer for an absent header, so this must stop the test before
    // the value is read.
    ASSERT_NE(platform::findHeader(response.headers, "Content-Type"), nullptr);
    EXPECT_EQ(*platform::findHeader(response.headers, "Content-Type"), "text/plain");
    ASSERT_NE(platform::findHeader(response.headers, "Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*platform::findHeader(response.headers, "Access-Control-Allow-Origin"),
              "https://a.example");
  }
}

TEST(AssetProtocol, HitsAreLookedUpInOrder) {
  EmbeddedAssets assets;
  auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  assets.documents["about.html"] = bytes("about page");
  assets.documents["docs/index.html"] = bytes("docs index");
  assets.documents["index.html"] = bytes("home");
  assets.documents["app.js"] = bytes("code");
  // `about` is found by adding `.html`, and `docs/`, once cleaned to `docs`, by adding
  // `/index.html`. A path that matches nothing gets the root `index.html` with status 200, so an
  // unknown route still receives the home page.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"tesvine://localhost/about", "about page"},
      {"tesvine://localhost/about.html", "about page"},
      {"tesvine://localhost/docs/", "docs index"},
      {"tesvine://localhost/app.js", "code"},
      {"tesvine://localhost/unknown/route", "home"},
  };
  for (const auto& [url, body] : cases) {
    auto response = answerAssetRequest({"GET", std::string(url), {}, std::nullopt}, assets,
                                       "tesvine://localhost");
    EXPECT_EQ(response.status, 200) << url;
    EXPECT_EQ(text(response.body), body) << url;
    ASSERT_NE(platform::findHeader(response.headers, "Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*platform::findHeader(response.headers, "Access-Control-Allow-Origin"),
              "tesvine://localhost");
  }
  auto script = answerAssetRequest({"GET", "tesvine://localhost/app.js", {}, std::nullopt}, assets,
                                   "tesvine://localhost");
  EXPECT_EQ(*platform::findHeader(script.headers, "Content-Type"), "text/javascript");
}

}  // namespace
}  // namespace tesvine::window
