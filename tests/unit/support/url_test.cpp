// What the rest of the shell relies on from the URL parser: origins, host kinds,
// relative resolution, percent-encoding and robustness against malformed input.

#include "support/url.h"

#include <gtest/gtest.h>

#include <string>

namespace tesvine {
namespace {

// An input and its serialised origin, which is the text `null` where the URL has no scheme, host
// and port origin.
struct OriginCase {
  const char* input;
  const char* origin;
};

TEST(Url, OriginSerialisation) {
  // Scheme and host are lower-cased and a default port disappears, so the first three rows share
  // one origin. A `blob:` URL takes the origin of the URL inside it: the `https` one yields that
  // site, while the `ipc` one yields `null` just as a plain `ipc` URL does.
  const OriginCase cases[] = {
      {"https://app.tesvine.com/", "https://app.tesvine.com"},
      {"https://app.tesvine.com:443/index.html", "https://app.tesvine.com"},
      {"HTTPS://App.Tesvine.COM/", "https://app.tesvine.com"},
      {"https://app.tesvine.com:8443/", "https://app.tesvine.com:8443"},
      {"http://localhost:3000/", "http://localhost:3000"},
      {"http://localhost:80/", "http://localhost"},
      {"http://ipc.localhost/plugin%3Awindow", "http://ipc.localhost"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"ipc://localhost/x", "null"},
      {"data:text/html,hi", "null"},
      {"file:///C:/app/index.html", "null"},
      {"about:blank", "null"},
      {"blob:https://app.tesvine.com/3f1c", "https://app.tesvine.com"},
      {"blob:ipc://localhost/3f1c", "null"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
  }
}

// 443 is the default for `https` and is dropped during parsing, which makes the URL equal to one
// written without a port. The `ipc` scheme has no default, so the same number is kept there.
TEST(Url, DefaultPortIsDroppedButOtherPortsKept) {
  auto withDefault = Url::parse("https://app.tesvine.com:443/");
  ASSERT_TRUE(withDefault);
  EXPECT_EQ(withDefault->href(), "https://app.tesvine.com/");
  EXPECT_EQ(withDefault->port(), "");
  EXPECT_FALSE(withDefault->portNumber());
  EXPECT_EQ(*withDefault, *Url::parse("https://app.tesvine.com/"));

  auto custom = Url::parse("ipc://localhost:443/");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->portNumber(), 443);
  // `host` carries the port, whereas `hostname`, used in the host table, leaves it out.
  EXPECT_EQ(custom->host(), "localhost:443");
}

struct HostCase {
  const char* input;
  HostKind kind;
  const char* hostname;
};

TEST(Url, HostKinds) {
  // IPv4 shorthand is expanded: in `0x7f.1` the first part is 127 and the last fills the remaining
  // three bytes, giving 127.0.0.1. The dotted tail in the IPv6 row becomes hexadecimal, 192.168 as
  // c0a8 and 0.1 as 1. The same `localhost` is opaque under `ipc` and turns into an empty host
  // under `file`.
  const HostCase cases[] = {
      {"https://app.tesvine.com/", HostKind::Domain, "app.tesvine.com"},
      {"http://127.0.0.1:3000/", HostKind::IPv4, "127.0.0.1"},
      {"http://0x7f.1/", HostKind::IPv4, "127.0.0.1"},
      {"http://[0:0::1]/", HostKind::IPv6, "[::1]"},
      {"http://[::ffff:192.168.0.1]/", HostKind::IPv6, "[::ffff:c0a8:1]"},
      {"ipc://localhost/x", HostKind::Opaque, "localhost"},
      {"file:///etc/hosts", HostKind::Empty, ""},
      {"file://localhost/etc/hosts", HostKind::Empty, ""},
      {"sc:///x", HostKind::Empty, ""},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url) << c.input;
    // An empty host still counts as a host, so this holds for the `Empty` rows as well; only a URL
    // such as the `mailto:` one below has none.
    EXPECT_TRUE(url->hasHost()) << c.input;
    EXPECT_EQ(url->hostKind(), c.kind) << c.input;
    EXPECT_EQ(url->hostname(), c.hostname) << c.input;
  }
  auto noHost = Url::parse("mailto:someone@example.com");
  ASSERT_TRUE(noHost);
  EXPECT_FALSE(noHost->hasHost());
  EXPECT_EQ(noHost->pathname(), "someone@example.com");
}

struct ResolveCase {
  const char* input;
  const char* base;
  const char* href;
};

TEST(Url, ResolvesReferencesAgainstBase) {
  // For the third row the base path `/x/y/z` loses its last segment, `..` then removes `y`, `b` is
  // added and removed again, and `c` lands at `/x/a/c`. Surplus `..` segments stop at the root. A
  // query-only reference keeps the base path but not the base fragment, and a fragment-only one
  // keeps the query too.
  const ResolveCase cases[] = {
      {"index.html", "https://app.tesvine.com/", "https://app.tesvine.com/index.html"},
      {"assets/app.js", "https://app.tesvine.com/", "https://app.tesvine.com/assets/app.js"},
      {"../a/./b/../c?q#f", "https://h/x/y/z", "https://h/x/a/c?q#f"},
      {"/root", "https://h/x/y?q#f", "https://h/root"},
      {"?other", "https://h/x/y?q#f", "https://h/x/y?other"},
      {"#frag", "https://h/x/y?q", "https://h/x/y?q#frag"},
      {"//other.example/p", "https://h/x", "https://other.example/p"},
      {"../../../..", "https://h/a/b", "https://h/"},
      {"http://absolute/", "https://h/x", "http://absolute/"},
  };
  for (const auto& c : cases) {
    // Here the base is given as text and parsed on the way; further down an already parsed `Url`
    // is passed by pointer. Both forms must resolve alike.
    auto url = Url::parse(c.input, std::string_view(c.base));
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input << " against " << c.base;
  }
  auto base = Url::parse("https://app.tesvine.com/dir/page");
  ASSERT_TRUE(base);
  auto viaPointer = Url::parse("other", &*base);
  ASSERT_TRUE(viaPointer);
  EXPECT_EQ(viaPointer->href(), "https://app.tesvine.com/dir/other");

  // A relative reference has nothing to resolve against without a base, and a base that does not
  // parse fails the whole call instead of being ignored.
  EXPECT_FALSE(Url::parse("index.html"));
  EXPECT_FALSE(Url::parse("index.html", std::string_view("not a base")));
}

TEST(Url, NonAsciiDomainsBecomePunycode) {
  // Upper case, lower case and ready-made Punycode in capitals must all reach the same hostname.
  // In the Chinese row the ideographic full stop U+3002 separates labels just as an ASCII dot
  // does.
  const std::pair<const char*, const char*> cases[] = {
      {"http://m\u00fcnchen.de/", "xn--mnchen-3ya.de"},
      {"http://M\u00dcNCHEN.de/", "xn--mnchen-3ya.de"},
      {"http://XN--MNCHEN-3YA.de/", "xn--mnchen-3ya.de"},
      {"http://\u4ed6\u4eec\u4e3a\u4ec0\u4e48\u4e0d\u8bf4\u4e2d\u6587\u3002cn/",
       "xn--ihqwcrb4cv8a8dqg056pqjye.cn"},
      {"http://\u041f\u0420\u0418\u041c\u0415\u0420.\u0440\u0444/", "xn--e1afmkfd.xn--p1ai"},
  };
  for (const auto& [input, hostname] : cases) {
    auto url = Url::parse(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->hostname(), hostname) << input;
  }
  // Labels that claim to be Punycode must decode to something mapping would keep.
  for (const char* invalid : {"http://xn--a.de/", "http://xn--mnchen-3ya!.de/", "http://xn--/",
                              "http://xn--abc.de/", "http://a\u2028b/"}) {
    // The last input is not Punycode at all: it has a line separator inside the label, which a
    // domain may not contain.
    EXPECT_FALSE(Url::parse(invalid)) << invalid;
  }
}

TEST(Url, PercentEncodeComponentKeepsOnlyUnreserved) {
  EXPECT_EQ(percentEncodeComponent("plugin:window|set_title"), "plugin%3Awindow%7Cset_title");
  EXPECT_EQ(percentEncodeComponent("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
  EXPECT_EQ(percentEncodeComponent("a b/c?d#e&f=g+h%"), "a%20b%2Fc%3Fd%23e%26f%3Dg%2Bh%25");
  // Encoding works on bytes, so one two-byte character gives two escapes, with the hexadecimal
  // digits in upper case.
  EXPECT_EQ(percentEncodeComponent("\xc3\xa9"), "%C3%A9");
  // The explicit length keeps the leading NUL, which would otherwise end the literal before its
  // first byte.
  EXPECT_EQ(percentEncodeComponent(std::string("\0\xff", 2)), "%00%FF");
}

TEST(Url, PercentDecodeLeavesMalformedEscapes) {
  // A `%` without two hexadecimal digits after it is copied, and scanning goes on at the next
  // character. In `%%41` the first sign therefore stays and `%41` still becomes `A`. Digits of
  // either case are accepted, and the result may be bytes that are not UTF-8, as with `%FF`.
  const std::pair<std::string, std::string> cases[] = {
      {"plugin%3Awindow%7cset_title", "plugin:window|set_title"},
      {"%C3%A9", "\xc3\xa9"},
      {"%", "%"},
      {"%4", "%4"},
      {"a%4", "a%4"},
      {"%zz%41", "%zzA"},
      {"%%41", "%A"},
      {"%4g", "%4g"},
      {"%00", std::string(1, '\0')},
      {"%FF", "\xff"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percentDecode(input), expected) << input;
  }
  // Seven bytes including 0xFF, a NUL and a bare `%`. The round trip holds because the encoder
  // turns `%` into `%25`, so the decoder cannot mistake it for the start of an escape.
  const std::string awkward = std::string("a b/\xff\0%", 7);
  EXPECT_EQ(percentDecode(percentEncodeComponent(awkward)), awkward);
}

TEST(Url, MalformedUtf8IsReplacedNotTrusted) {
  auto path = Url::parse("https://h/\xff\xc3");
  ASSERT_TRUE(path);
  // Both bytes are ill-formed on their own, so each becomes U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(path->pathname(), "/%EF%BF%BD%EF%BF%BD");
  // An overlong "/" and an encoded surrogate must not act as the characters they spell.
  auto overlong = Url::parse("https://h/a\xc0\xaf..\xed\xa0\x80");
  ASSERT_TRUE(overlong);
  // C0 AF gives two replacements and ED A0 80 gives three, one for each byte. The dots stay inside
  // a longer segment and so do not step up a directory.
  EXPECT_EQ(overlong->pathname(), "/a%EF%BF%BD%EF%BF%BD..%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  // A path tolerates replacement characters but a host does not, whether the bad byte is written
  // raw or as a percent escape.
  EXPECT_FALSE(Url::parse("https://exa\xffmple.com/"));
  EXPECT_FALSE(Url::parse("https://exa%FFmple.com/"));
}

TEST(Url, StripsControlsAndWhitespace) {
  // Spaces and control characters are trimmed only at the two ends, while tabs and line breaks are
  // removed wherever they stand, even in the middle of the host name.
  auto url = Url::parse(" \x01https://app.te\tsvine.com/a\nb\r?c \x1f ");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://app.tesvine.com/ab?c");
}

}  // namespace
}  // namespace tesvine
