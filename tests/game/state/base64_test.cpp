#include "game/state/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Wux {
namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesTheRfc4648Vectors) {
  EXPECT_EQ(base64Encode(""), "");
  EXPECT_EQ(base64Encode("f"), "Zg==");
  EXPECT_EQ(base64Encode("fo"), "Zm8=");
  EXPECT_EQ(base64Encode("foo"), "Zm9v");
  EXPECT_EQ(base64Encode("foob"), "Zm9vYg==");
  EXPECT_EQ(base64Encode("fooba"), "Zm9vYmE=");
  EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
}

TEST(Base64, DecodesTheRfc4648Vectors) {
  for (const char* text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    auto decoded = base64Decode(base64Encode(text));
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(*decoded, bytesOf(text));
  }
}

TEST(Base64, RoundTripsEveryByteValueAndUsesTheStandardAlphabet) {
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  std::string text = base64Encode(all);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(base64Decode(text), all);
}

TEST(Base64, AcceptsWhiteSpaceAroundTheText) {
  EXPECT_EQ(base64Decode("Zm9vYmFy\n"), bytesOf("foobar"));
  EXPECT_EQ(base64Decode("  \r\nZm9v \t\n"), bytesOf("foo"));
}

TEST(Base64, RejectsBadTextWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"Zm9v YmFy", "white space at offset 4"},
      {"Zm9v\nYmFy", "white space at offset 4"},
      {"Zm9-", "'-' (0x2d) at offset 3"},
      {"Zm9_", "'_' (0x5f) at offset 3"},
      {"Zm\x01v", "0x01 at offset 2"},
      {"Zm9", "length 3 is not a multiple of 4"},
      {"Zm9vY", "length 5 is not a multiple of 4"},
      {"Zg=a", "padding '=' inside the text"},
      {"Z===", "padding '=' inside the text"},
      {"Zg==Zm9v", "padding '=' inside the text"},
      {"Zh==", "non-zero bits"},
      {"Zm9=", "non-zero bits"},
      {"this is not base64!", "not Base64"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(base64Decode(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(error.rfind("not Base64", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace Wux
