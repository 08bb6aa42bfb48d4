#include "context/web_origin.h"

#include <gtest/gtest.h>

#include <string>

#include "context/application_context.h"

namespace tesvine {
namespace {

TEST(WebOrigin, AcceptsHttpsOriginsWithTheRootPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://app.tesvine.com/", "https://app.tesvine.com/"},
      {"https://app.tesvine.com", "https://app.tesvine.com/"},
      {"HTTPS://App.Tesvine.COM/", "https://app.tesvine.com/"},
      {"https://app.tesvine.com:8443/", "https://app.tesvine.com:8443/"},
      {"https://[::1]/", "https://[::1]/"},
  };
  for (const auto& [text, href] : cases) {
    SCOPED_TRACE(text);
    auto origin = parseWebOrigin(text);
    ASSERT_TRUE(origin) << origin.error();
    EXPECT_EQ(origin->href(), href);
  }
}

TEST(WebOrigin, RefusesAnythingElseNamingTheValueAndTheFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://app.tesvine.com/", "is not an https URL"},
      {"ftp://app.tesvine.com/", "is not an https URL"},
      {"app.tesvine.com", "is not a valid URL"},
      {"https://", "is not a valid URL"},
      {"https://[::1/", "is not a valid URL"},
      {"", "is not a valid URL"},
      {"https://app.tesvine.com/app/", "has a path other than \"/\""},
      {"https://app.tesvine.com/index.html", "has a path other than \"/\""},
      {"https://app.tesvine.com//", "has a path other than \"/\""},
      {"https://app.tesvine.com\\app", "has a path other than \"/\""},
      {"https://user:secret@app.tesvine.com/", "carries credentials"},
      {"https://user@app.tesvine.com/", "carries credentials"},
      {"https://app.tesvine.com/?x=1", "has a query or a fragment"},
      {"https://app.tesvine.com/?", "has a query or a fragment"},
      {"https://app.tesvine.com/#", "has a query or a fragment"},
  };
  for (const auto& [text, fault] : cases) {
    SCOPED_TRACE(text);
    auto origin = parseWebOrigin(text);
    ASSERT_FALSE(origin);
    EXPECT_EQ(origin.error(), "the web origin \"" + std::string(text) + "\" " + fault);
  }
}

TEST(WebOrigin, TheBuiltInValuePassesAndIsTheReleaseBase) {
  auto origin = parseWebOrigin(builtInWebOrigin());
  ASSERT_TRUE(origin) << origin.error();
  const ApplicationContext context = createApplicationContext();
  const Url* base = std::get_if<Url>(&*context.configuration.build.webContentBase);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->href(), origin->href());
}

}  // namespace
}  // namespace tesvine
