// Outside JSON: nesting, keys named twice and syntax faults are refused, key order is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json.h"

namespace qv {
namespace {

TEST(StrictJson, RefusesDeepNestingKeysNamedTwiceAndBadTextAndKeepsKeyOrder) {
  JsonFault fault;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(parseStrictJson(deep, 16, fault));
  EXPECT_EQ(fault.kind, JsonFault::Kind::TooDeep);
  EXPECT_FALSE(parseStrictJson(R"({"a": {"b": 1, "b": 2}})", 16, fault));
  EXPECT_EQ(fault.kind, JsonFault::Kind::DuplicateKey);
  EXPECT_EQ(fault.detail, "b");
  // The empty key is a key like any other.
  EXPECT_FALSE(parseStrictJson(R"({"": 1, "": 2})", 16, fault));
  EXPECT_EQ(fault.kind, JsonFault::Kind::DuplicateKey);
  EXPECT_EQ(fault.text(), R"(the key "" is given twice)");
  EXPECT_FALSE(parseStrictJson("{\"a\": ", 16, fault));
  EXPECT_EQ(fault.kind, JsonFault::Kind::Syntax);
  EXPECT_NE(fault.detail.find("line 1"), std::string::npos) << fault.detail;
  // A number past what a double holds is refused as bad text, not thrown.
  EXPECT_FALSE(parseStrictJson("[7.77777E70096]", 16, fault));
  EXPECT_EQ(fault.kind, JsonFault::Kind::Syntax);
  auto ok = parseStrictJson(R"({"z": [[1]], "a": {"z": 1}})", 3, fault);
  ASSERT_TRUE(ok);
  EXPECT_EQ(fault.kind, JsonFault::Kind::None);
  EXPECT_EQ(ok->begin().key(), "z");  // the order of the text, not sorted
  EXPECT_FALSE(parseStrictJson("[[[[1]]]]", 3, fault));
  EXPECT_EQ(fault.text(), "nested deeper than 3 levels");
}

TEST(StrictJson, KeysNamedTwiceCanBeListedInsteadOfRefused) {
  JsonFault fault;
  std::vector<std::string> twice;
  auto doc = parseStrictJson(R"({"a": 1, "b": 2, "a": 3, "b": {"c": 1, "c": 2}})", 8, fault, &twice);
  ASSERT_TRUE(doc);
  EXPECT_EQ(twice, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ((*doc)["a"], 3);
  EXPECT_EQ((*doc)["b"]["c"], 2);
}

}  // namespace
}  // namespace qv
