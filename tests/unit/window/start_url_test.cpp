/*
 * Checks the steps from a window's configured address to the URL and origin its web view starts
 * with. The application base comes from the web content base or, without one, from the host's own
 * scheme; app paths are resolved against it, while full URLs pass through unchanged. The origin
 * then follows from the URL, the platform's way of writing custom schemes and the https choice.
 */
#include "window/start_url.h"

#include <gtest/gtest.h>

#include "support/headless_app.h"

namespace tesvine::window {
namespace {

using platform::SchemeUrlStyle;

Url url(std::string_view text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

struct StartUrlCase {
  WindowUrl input;
  std::string base;
  std::string expectedUrl;
};

TEST(StartUrl, AppPathsResolveAgainstTheBaseAndFullUrlsStay) {
  // index.html stands for the base itself and adds nothing to the URL. Another relative path is
  // appended below the base's /app/, while a leading slash starts at the host's root and so loses
  // /app/.
  const StartUrlCase cases[] = {
      {AppPath{"index.html"}, "https://app.tesvine.com/", "https://app.tesvine.com/"},
      {AppPath{"index.html"}, "https://x.example/app/", "https://x.example/app/"},
      {AppPath{"pages/a.html"}, "https://x.example/app/", "https://x.example/app/pages/a.html"},
      {AppPath{"/root.html"}, "https://x.example/app/", "https://x.example/root.html"},
      {AppPath{"settings"}, "tesvine://localhost/", "tesvine://localhost/settings"},
      {ExternalUrl{url("http://localhost:3000/x?y")}, "https://app.tesvine.com/",
       "http://localhost:3000/x?y"},
      {CustomSchemeUrl{url("myapp://localhost/p")}, "https://app.tesvine.com/",
       "myapp://localhost/p"},
  };
  for (const auto& c : cases) {
    auto resolved = resolveStartUrl(c.input, url(c.base));
    ASSERT_TRUE(resolved) << c.expectedUrl;
    EXPECT_EQ(resolved->href(), c.expectedUrl);
  }
}

// The scheme decides here, not the type: a CustomSchemeUrl with myapp: is accepted above.
TEST(StartUrl, ADataUrlIsRefused) {
  auto resolved =
      resolveStartUrl(CustomSchemeUrl{url("data:text/html,<p>hi</p>")}, url("https://a.example/"));
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error(), "data URLs are not allowed as the start URL of a web view");
}

struct OriginCase {
  std::string start;
  bool https;
  SchemeUrlStyle style;
  std::string expected;
};

TEST(StartUrl, WindowOriginFollowsTheSchemeAndTheUrlStyle) {
  const OriginCase cases[] = {
      {"https://app.tesvine.com/", false, SchemeUrlStyle::SchemeLocalhost,
       "https://app.tesvine.com"},
      {"https://x.example:8443/a", false, SchemeUrlStyle::LocalhostSubdomain,
       "https://x.example:8443"},
      {"https://x.example:443/a", false, SchemeUrlStyle::LocalhostSubdomain, "https://x.example"},
      {"http://localhost:3000/", true, SchemeUrlStyle::SchemeLocalhost, "http://localhost:3000"},
      {"myapp://localhost/p", false, SchemeUrlStyle::SchemeLocalhost, "myapp://localhost"},
      {"myapp://localhost/p", false, SchemeUrlStyle::LocalhostSubdomain, "http://myapp.localhost"},
      {"myapp://localhost/p", true, SchemeUrlStyle::LocalhostSubdomain, "https://myapp.localhost"},
      {"myapp:opaque", false, SchemeUrlStyle::LocalhostSubdomain, "null"},
      {"data:text/plain,x", false, SchemeUrlStyle::LocalhostSubdomain, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowOrigin(url(c.start), c.https, c.style), c.expected) << c.start;
  }
}

TEST(StartUrl, WithoutABaseTheHostsOwnOriginServesAppPaths) {
  ApplicationContext context = createApplicationContext();
  context.development = false;
  // With no web content base the address is built from the tesvine scheme, and the style and the
  // https flag choose between the three forms below.
  context.configuration.build.webContentBase.reset();

  EXPECT_EQ(applicationBase(context, false, SchemeUrlStyle::SchemeLocalhost).href(),
            "tesvine://localhost/");
  EXPECT_EQ(applicationBase(context, false, SchemeUrlStyle::LocalhostSubdomain).href(),
            "http://tesvine.localhost/");
  EXPECT_EQ(applicationBase(context, true, SchemeUrlStyle::LocalhostSubdomain).href(),
            "https://tesvine.localhost/");
  // An origin has no path, so the trailing slash of the base is gone here.
  EXPECT_EQ(windowOrigin(applicationBase(context, false, SchemeUrlStyle::SchemeLocalhost), false,
                         SchemeUrlStyle::SchemeLocalhost),
            "tesvine://localhost");
}

TEST(StartUrl, TheBuiltInWindowLoadsTheWebContentBaseItself) {
  ApplicationContext context = createApplicationContext();
  const Url base = applicationBase(context, false, SchemeUrlStyle::SchemeLocalhost);
  // Asserted first because the next line dereferences the optional.
  ASSERT_TRUE(webContentBase(context));
  EXPECT_EQ(base, *webContentBase(context));
  auto resolved = resolveStartUrl(context.configuration.app.windows.at(0).url, base);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->href(), webContentBase(context)->href());
  EXPECT_EQ(resolved->href().find("index.html"), std::string::npos);
}

}  // namespace
}  // namespace tesvine::window
