// The --trace stream: one JSON object per line on standard output, each with the frame number
// and a kind ("scene", "log", "analytics", "alert", "ad", "notification", "http", "store").
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

/// A JSON text taken as it is (an object or array built by the caller).
struct RawJson {
  std::string text;
};

using TraceValue = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, RawJson>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

namespace trace {

/// Starts writing trace lines to `out`; `frame` tells the current frame number.
void enable(std::ostream& out, std::function<std::int64_t()> frame);
void disable();
bool enabled();
/// Writes {"frame":N,"kind":kind, ...fields} when tracing is on. Callers never pass secrets.
void emit(const std::string& kind, const TraceFields& fields = {});

}  // namespace trace
}  // namespace qv
