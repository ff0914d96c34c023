// Which addresses a window of a real browser reads as blank and may be sent to: the rules
// the Chromium bridge and the host share.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BrowserAddresses.h"

namespace {

std::string Utf8(const std::u16string& text) {
  std::string utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

TEST(BrowserAddresses, NewTabPagesAndNoAddressReadAsBlankAndNothingElse) {
  struct Case {
    const char16_t* address;
    bool blank;
  };
  const Case cases[] = {
      {u"", true},
      {u"about:blank", true},
      {u"about:newtab", true},
      {u"about:home", true},
      {u"chrome://newtab/", true},
      {u"chrome://new-tab-page/", true},
      {u"chrome://new-tab-page-third-party/", true},
      // The spelling Kafran's arrange looks for is exact, and so is this list.
      {u"About:Blank", false},
      {u"about:blank#", false},
      {u"chrome://new-tab-page-third-party", false},
      {u"https://a.example/", false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(Utf8(each.address));
    EXPECT_EQ(ReadsAsBlank(each.address), each.blank);
  }
}

TEST(BrowserAddresses, WebPagesAndTheBlankPageMayBeOpened) {
  for (const char16_t* address : {
           u"about:blank",
           u"https://a.example/",
           u"http://a.example",
           u"HTTPS://A.EXAMPLE/Ścieżka?q=1#frag",
           u"https://user:secret@a.example:8443/x",
           u"http://[::1]:8080/",
           u"http://127.0.0.1/",
           u"https://żółw.example/",
           u"https://a.example:/",
           // Browsers skip any slashes before the server: this is the server x.
           u"http:///x",
       }) {
    SCOPED_TRACE(Utf8(address));
    EXPECT_EQ(WhyRefused(address), std::nullopt);
  }
}

TEST(BrowserAddresses, EveryOtherAddressIsRefusedInPolishSayingWhy) {
  struct Case {
    const char* name;
    std::u16string address;
    std::u16string why;
  };
  const Case cases[] = {
      {"empty", u"", u"Adres jest pusty."},
      {"no scheme", u"a.example/x", u"Adres „a.example/x” nie ma schematu"},
      {"a server and its port", u"a.example:8080/", u"nie ma schematu"},
      {"a script", u"javascript:alert(1)", u"to skrypt (javascript:)"},
      {"a script in capitals", u"JavaScript:alert(1)", u"to skrypt (javascript:)"},
      {"a file", u"file:///etc/passwd", u"wskazuje plik na dysku (file:)"},
      {"a page of Chromium's own", u"chrome://settings/", u"strona samej przeglądarki (chrome:)"},
      {"a page of Firefox's own", u"about:config", u"strona samej przeglądarki (about:)"},
      {"not quite the blank page", u"about:blank#x", u"strona samej przeglądarki (about:)"},
      {"an extension's page", u"chrome-extension://abc/x.html", u"(chrome-extension:)"},
      {"a page's source", u"view-source:https://a.example/", u"(view-source:)"},
      {"content in the address", u"data:text/html,<p>x", u"nie wskazuje strony w sieci (data:)"},
      {"mail", u"mailto:a@a.example", u"przekazałaby innemu programowi (mailto:)"},
      {"a telephone", u"tel:+48123", u"innemu programowi (tel:)"},
      {"FTP, which browsers hand on", u"ftp://a.example/", u"innemu programowi (ftp:)"},
      {"no server", u"https://", u"nie ma poprawnej nazwy serwera."},
      {"an unclosed bracket", u"http://[nie-adres", u"nie ma poprawnej nazwy serwera."},
      {"letters in brackets", u"http://[zz]/", u"nie ma poprawnej nazwy serwera."},
      {"a forbidden character in the server", u"http://a<b/", u"nie ma poprawnej nazwy serwera."},
      {"a port past the last", u"http://a.example:65536/", u"ma niepoprawny numer portu."},
      {"letters in the port", u"http://a.example:80a/", u"ma niepoprawny numer portu."},
      {"a space", u"http://a.example/a b", u"zawiera spację lub znak sterujący."},
      {"a line break", u"http://a.example/\nx", u"zawiera spację lub znak sterujący."},
      {"a leading space", u" http://a.example/", u"zawiera spację lub znak sterujący."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::optional<std::u16string> why = WhyRefused(each.address);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(each.why), std::u16string::npos) << Utf8(*why);
    EXPECT_EQ(why->back(), u'.') << Utf8(*why);
  }
}

// Counted as the browser keeps it: a character outside ASCII takes three characters per
// UTF-8 byte.
TEST(BrowserAddresses, AnAddressPastTheBoundIsRefusedAndTheMessageStaysShort) {
  const std::u16string prefix = u"https://a.example/";
  const std::u16string atBound = prefix + std::u16string(kLongestAddress - prefix.size(), u'a');
  EXPECT_EQ(WhyRefused(atBound), std::nullopt);

  struct Case {
    const char* name;
    std::u16string address;
  };
  const Case cases[] = {
      {"one past", atBound + u"a"},
      {"3 MB", prefix + std::u16string(3 * 1024 * 1024, u'a')},
      {"few characters, each three bytes, nine characters when encoded",
       prefix + std::u16string((kLongestAddress - prefix.size()) / 9 + 1, u'€')},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::optional<std::u16string> why = WhyRefused(each.address);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(u"jest za długi: okno przyjmuje adres do 1000000 znaków."),
              std::u16string::npos)
        << Utf8(*why);
    EXPECT_LT(why->size(), 200U);
  }
  // Half as many of them fit.
  EXPECT_EQ(WhyRefused(prefix + std::u16string((kLongestAddress - prefix.size()) / 18, u'€')),
            std::nullopt);
}

TEST(BrowserAddresses, TheAddressInAMessageIsOneLineAndNeverCutInsideACharacter) {
  std::u16string address = u"mailto:" + std::u16string(72, u'a') + u"\U0001F600" + u"bbb";
  const std::optional<std::u16string> why = WhyRefused(address);
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find(u"aaaa…”"), std::u16string::npos) << Utf8(*why);
  EXPECT_EQ(why->find(u'\xD83D'), std::u16string::npos);
}

}  // namespace
