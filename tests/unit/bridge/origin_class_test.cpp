#include "bridge/origin_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvine::bridge {
namespace {

using platform::SchemeUrlStyle;

struct OriginCase {
  std::string origin;
  bool local;
};

LocalOrigins origins(SchemeUrlStyle style, std::optional<std::string> base) {
  LocalOrigins local;
  local.schemeStyle = style;
  local.customSchemes = {"tesvine", "ipc"};
  if (base) {
    local.contentBase = Url::parse(*base);
    EXPECT_TRUE(local.contentBase.has_value()) << *base;
  }
  return local;
}

void expectClasses(const LocalOrigins& local, const std::vector<OriginCase>& cases) {
  for (const auto& c : cases) {
    auto cls = classifyOrigin(c.origin, local);
    if (c.local) {
      EXPECT_EQ(cls, OriginClass::local()) << c.origin;
    } else {
      // A remote class carries the origin text exactly as the page sent it.
      EXPECT_EQ(cls, OriginClass::remote(c.origin)) << c.origin;
    }
  }
}

// Hostile or unusable origins are remote under either style.
const std::vector<OriginCase> kUnusable = {
    {"", false},
    {"null", false},
    {"not a url", false},
    {"//app.tesvine.com", false},
    {"app.tesvine.com", false},
    {"https://", false},
    {"http://[::1", false},
    {std::string("https://app.tesvine.com\0x", 25), false},
    {std::string(100000, 'a'), false},
    {"about:blank", false},
    {"data:text/html,hi", false},
    {"file:///home/user/index.html", false},
    {"blob:https://app.tesvine.com/1234", false},
};

TEST(ClassifyOrigin, SchemeStyleCountsCustomSchemesAndTheContentBase) {
  const auto local = origins(SchemeUrlStyle::SchemeLocalhost, "https://app.tesvine.com/");
  expectClasses(local, {
                           {"https://app.tesvine.com", true},
                           {"https://app.tesvine.com/", true},
                           {"https://app.tesvine.com:443/deep/path?q=1#frag", true},
                           {"https://user:secret@app.tesvine.com/", true},
                           {"HTTPS://APP.Tesvine.COM", true},
                           {"tesvine://localhost/index.html", true},
                           {"ipc://localhost/plugin%3Awindow%7Ctitle", true},
                           {"IPC://localhost", true},
                           {"https://app.tesvine.com:8443", false},
                           {"http://app.tesvine.com", false},
                           {"wss://app.tesvine.com", false},
                           {"https://tesvine.com", false},
                           {"https://evil.app.tesvine.com", false},
                           {"https://app.tesvine.com.evil.example", false},
                           {"https://accounts.example.com", false},
                           {"http://tesvine.localhost", false},
                           {"http://ipc.localhost", false},
                           {"https://ipc.localhost", false},
                           {"ipcx://localhost", false},
                           {"asset://localhost", false},
                           // The custom schemes count on the host "localhost" alone.
                           {"ipc://evil.example", false},
                           {"tesvine://attacker", false},
                           {"tesvine://localhost.evil", false},
                           {"tesvine://127.0.0.1", false},
                           {"tesvine:///index.html", false},
                           {"ipc://localhost:8080", true},
                       });
  expectClasses(local, kUnusable);
}

TEST(ClassifyOrigin, SchemeStyleWithoutBaseOrWithTheDevelopmentServer) {
  expectClasses(origins(SchemeUrlStyle::SchemeLocalhost, std::nullopt),
                {
                    {"tesvine://localhost", true},
                    {"https://app.tesvine.com", false},
                    {"http://localhost", false},
                });
  expectClasses(origins(SchemeUrlStyle::SchemeLocalhost, "http://localhost:3000/"),
                {
                    {"http://localhost:3000", true},
                    {"http://localhost:3000/src/main.ts", true},
                    {"http://LOCALHOST:3000", true},
                    {"http://localhost:3001", false},
                    {"http://localhost", false},
                    {"https://localhost:3000", false},
                    {"http://127.0.0.1:3000", false},
                    {"https://app.tesvine.com", false},
                });
  // An explicit default port in the base equals an omitted one in the page's origin.
  expectClasses(origins(SchemeUrlStyle::SchemeLocalhost, "http://localhost:80/"),
                {{"http://localhost", true}, {"http://localhost:8080", false}});
}

TEST(ClassifyOrigin, SchemeStyleOnlyKnowsTheSchemesRegisteredNow) {
  auto local = origins(SchemeUrlStyle::SchemeLocalhost, std::nullopt);
  local.customSchemes = {"ipc"};
  expectClasses(local, {{"ipc://localhost", true}, {"tesvine://localhost", false}});
  local.customSchemes.clear();
  expectClasses(local, {{"ipc://localhost", false}});
}

TEST(ClassifyOrigin, SubdomainStyleCountsOwnContentBaseAndSchemeHosts) {
  const auto local = origins(SchemeUrlStyle::LocalhostSubdomain, "https://app.tesvine.com/");
  expectClasses(local, {
                           // Own content, over http or https whatever the window's setting.
                           {"http://tesvine.localhost", true},
                           {"https://tesvine.localhost", true},
                           {"https://tesvine.localhost/index.html?x#y", true},
                           {"http://tesvine.localhost:8080", true},
                           {"HTTP://TESVINE.LOCALHOST", true},
                           {"ws://tesvine.localhost", false},
                           {"tesvine://tesvine.localhost", false},
                           {"http://sub.tesvine.localhost", false},
                           // The content base: scheme, host and port.
                           {"https://app.tesvine.com", true},
                           {"https://app.tesvine.com:443/x", true},
                           {"https://app.tesvine.com:444", false},
                           {"http://app.tesvine.com", false},
                           {"https://accounts.example.com", false},
                           // Hosts named for a registered custom scheme.
                           {"http://ipc.localhost", true},
                           {"https://ipc.localhost/plugin%3Awindow%7Ctitle", true},
                           {"ws://ipc.localhost", false},
                           {"ipc://ipc.localhost", false},
                           {"ipc://localhost", false},
                           {"tesvine://localhost", false},
                           {"http://ipc", false},
                           {"http://ipcx.localhost", false},
                           {"http://other.localhost", false},
                           {"https://ipc.attacker.example", false},
                           {"http://tesvine.example.com", false},
                           {"http://ipc.sub.localhost", false},
                           {"http://127.0.0.1", false},
                           {"http://[::1]", false},
                       });
  expectClasses(local, kUnusable);
}

TEST(ClassifyOrigin, SubdomainStyleWithoutBaseFallsBackToOwnContent) {
  expectClasses(origins(SchemeUrlStyle::LocalhostSubdomain, std::nullopt),
                {
                    {"https://tesvine.localhost", true},
                    {"http://tesvine.localhost", true},
                    {"https://app.tesvine.com", false},
                    {"http://localhost:3000", false},
                });
}

}  // namespace
}  // namespace tesvine::bridge
