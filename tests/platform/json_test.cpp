// Outside JSON: nesting, keys named twice and syntax faults are refused, key order is kept.
#include <gtest/gtest.h>

#include <string>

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
  EXPECT_FALSE(parseStrictJson("{\"a\": ", 16, fault));
  EXPECT_EQ(fault.kind, JsonFault::Kind::Syntax);
  EXPECT_NE(fault.detail.find("line 1"), std::string::npos) << fault.detail;
  auto ok = parseStrictJson(R"({"z": [[1]], "a": {"z": 1}})", 3, fault);
  ASSERT_TRUE(ok);
  EXPECT_EQ(fault.kind, JsonFault::Kind::None);
  EXPECT_EQ(ok->begin().key(), "z");  // the order of the text, not sorted
  EXPECT_FALSE(parseStrictJson("[[[[1]]]]", 3, fault));
}

}  // namespace
}  // namespace qv
