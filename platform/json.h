// Reading JSON from outside the program (data files, saves, answers): strict about keys named
// twice and about nesting, which the library's recursive parser would otherwise take to any
// depth.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

/// What went wrong, when the text is not taken.
struct JsonFault {
  enum class Kind { None, Syntax, TooDeep, DuplicateKey };
  Kind kind = Kind::None;
  /// Syntax: "parse error at line L, column C: ..."; TooDeep: the limit; DuplicateKey: the key.
  std::string detail;

  /// One line for a message: "parse error at ...", "nested deeper than N levels", "the key "k"
  /// is given twice"; "" for none.
  std::string text() const;
};

/// Parses `text`, keeping the order of keys; none, with `fault` set, for text that is not JSON, nests objects and arrays
/// deeper than `maxDepth`, or names a key twice in one object.
///
/// With `duplicates`, a key named twice is not a fault: it is listed there (once per repeat, in
/// the order of the text) and its last value stands.
std::optional<nlohmann::ordered_json> parseStrictJson(std::string_view text, int maxDepth, JsonFault& fault,
                                                      std::vector<std::string>* duplicates = nullptr);

}  // namespace qv
