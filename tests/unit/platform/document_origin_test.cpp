#include "platform/document_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace tesvine::platform {
namespace {

struct OriginCase {
  std::string documentUrl;
  std::string caller;  // an origin as the engine serialises it, or a URL
  bool same;
};

// Where a kept origin could read differently from a fresh parse of both texts: ports left
// out for being the default, hosts written in capitals or in Unicode, numbers written
// another way, origins that are "null", and documents without a host.
const OriginCase kOriginCases[] = {
    {"http://localhost:1430/index.html", "http://localhost:1430", true},
    {"http://localhost:1430/index.html", "http://localhost:1431", false},
    {"http://localhost:1430/index.html", "http://localhost", false},
    {"http://localhost:1430/index.html", "https://localhost:1430", false},
    {"http://localhost:1430/index.html", "http://localhost:1430/other?page#part", true},
    {"http://localhost:1430/index.html", "http://localhost:1430/index.html", true},
    {"http://example.com/", "http://example.com:80", true},
    {"http://example.com:80/", "http://example.com", true},
    {"https://example.com/", "https://example.com:443", true},
    {"https://example.com/", "https://example.com:80", false},
    {"http://EXAMPLE.com/", "http://example.com", true},
    {"http://example.com/", "HTTP://Example.COM", true},
    {"http://example.com./", "http://example.com", false},
    {"http://user:secret@example.com/", "http://example.com", true},
    {"http://bücher.example/", "http://xn--bcher-kva.example", true},
    {"http://xn--bcher-kva.example/", "http://bücher.example", true},
    {"http://xn--bcher-kva.example/", "http://bucher.example", false},
    {"http://127.0.0.1:8000/", "http://0x7f.0.0.1:8000", true},
    {"http://127.0.0.1:8000/", "http://127.0.0.2:8000", false},
    {"http://[::1]:8000/", "http://[0:0::1]:8000", true},
    {"http://[::1]:8000/", "http://[::2]:8000", false},
    {"tesvine://localhost/index.html", "tesvine://localhost", true},
    {"tesvine://localhost/index.html", "other://localhost", false},
    {"tesvine://LOCALHOST/index.html", "tesvine://localhost", false},
    {"tesvine://localhost:9/index.html", "tesvine://localhost:9", true},
    {"http://example.com/", "null", false},
    {"http://example.com/", "", false},
    {"http://example.com/", "not a url", false},
    {"file:///home/me/index.html", "file://", true},
    {"file:///home/me/index.html", "file:///elsewhere", true},
    {"file:///home/me/index.html", "null", false},
    {"about:blank", "about:blank", false},
    {"about:blank", "null", false},
    {"data:text/html,hello", "data:text/html,hello", false},
    {"data:text/html,hello", "null", false},
    {"blob:http://example.com/5f1b", "http://example.com", false},
    {"", "http://example.com", false},
    {"", "", false},
};

TEST(DocumentOrigin, DecidesAsAFreshParseOfBothTexts) {
  for (const OriginCase& c : kOriginCases) {
    SCOPED_TRACE(c.documentUrl + " against " + c.caller);
    const DocumentOrigin kept(c.documentUrl);
    EXPECT_EQ(kept.url(), c.documentUrl);
    EXPECT_EQ(kept.sameOriginAs(c.caller), c.same);
    EXPECT_EQ(sameOrigin(c.caller, c.documentUrl), c.same);
    EXPECT_EQ(sameOrigin(c.documentUrl, c.caller), c.same);
  }
}

struct SerialisationCase {
  std::string documentUrl;
  std::string serialisation;  // empty: none, every caller's text is parsed
};

TEST(DocumentOrigin, TheEnginesFormOfTheOriginPassesAsItIsAndParsesAlike) {
  const SerialisationCase cases[] = {
      {"http://localhost:1430/index.html", "http://localhost:1430"},
      {"https://example.com:443/a", "https://example.com"},
      {"http://EXAMPLE.com/", "http://example.com"},
      {"http://bücher.example/", "http://xn--bcher-kva.example"},
      {"http://0x7f.0.0.1:8000/", "http://127.0.0.1:8000"},
      {"http://[0:0::1]:8000/", "http://[::1]:8000"},
      {"tesvine://localhost/index.html", "tesvine://localhost"},
      {"file:///home/me/index.html", "file://"},
      {"about:blank", ""},
      {"data:text/html,hello", ""},
      {"blob:http://example.com/5f1b", ""},
      {"", ""},
  };
  for (const SerialisationCase& c : cases) {
    SCOPED_TRACE(c.documentUrl);
    const DocumentOrigin kept(c.documentUrl);
    if (c.serialisation.empty()) {
      EXPECT_EQ(kept.serialised(), nullptr);
      EXPECT_FALSE(kept.isSerialisation(""));
      continue;
    }
    EXPECT_TRUE(kept.isSerialisation(c.serialisation));
    EXPECT_FALSE(kept.isSerialisation(c.serialisation + "/"));
    ASSERT_NE(kept.serialised(), nullptr);
    const std::optional<Url> parsed = Url::parse(c.serialisation);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(kept.serialised()->href(), parsed->href());
    EXPECT_EQ(kept.serialised()->hostKind(), parsed->hostKind());
  }
}

}  // namespace
}  // namespace tesvine::platform
