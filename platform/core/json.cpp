#include "platform/json.h"

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {
namespace {

struct TooDeep {};

}  // namespace

std::string JsonFault::text() const {
  switch (kind) {
    case Kind::None: return {};
    case Kind::Syntax: return detail;
    case Kind::TooDeep: return "nested deeper than " + detail + " levels";
    case Kind::DuplicateKey: return "the key \"" + detail + "\" is given twice";
  }
  return {};
}

std::optional<nlohmann::ordered_json> parseStrictJson(std::string_view text, int maxDepth, JsonFault& fault,
                                                      std::vector<std::string>* duplicates) {
  using Json = nlohmann::ordered_json;
  fault = {};
  std::vector<std::set<std::string>> keys;
  // A key named twice may itself be "": the flag, not the text, says whether one was found.
  std::optional<std::string> duplicate;
  auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= maxDepth)
      throw TooDeep{};
    if (event == Json::parse_event_t::object_start) keys.emplace_back();
    if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
    if (event == Json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) {
      if (duplicates)
        duplicates->push_back(parsed.get<std::string>());
      else if (!duplicate)
        duplicate = parsed.get<std::string>();
    }
    return true;
  };
  Json j;
  try {
    j = Json::parse(text.begin(), text.end(), callback);
  } catch (const Json::exception& e) {
    // A syntax error or a number too large for a double:
    // "[json.exception.parse_error.101] parse error at line 2, column 5: ..." -> "parse error at ..."
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    fault = {JsonFault::Kind::Syntax, what};
    return std::nullopt;
  } catch (const TooDeep&) {
    fault = {JsonFault::Kind::TooDeep, std::to_string(maxDepth)};
    return std::nullopt;
  }
  if (duplicate) {
    fault = {JsonFault::Kind::DuplicateKey, *duplicate};
    return std::nullopt;
  }
  return j;
}

}  // namespace qv
