#include "platform/trace.h"

#include <mutex>
#include <ostream>

#include <nlohmann/json.hpp>

#include "platform/singleton.h"

namespace qv::trace {
namespace {

struct TraceState {
  std::mutex mutex;
  std::ostream* out = nullptr;
  std::function<std::int64_t()> frame;
};

TraceState& state() {
  static TraceState s;
  // A fresh process writes no trace: a stream that a run or a test left enabled is let go.
  static const std::uint64_t resetId = detail::registerReset([] { disable(); }, true);
  (void)resetId;
  return s;
}

nlohmann::ordered_json toJson(const TraceValue& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, RawJson>) {
          auto parsed = nlohmann::ordered_json::parse(x.text, nullptr, false);
          return parsed.is_discarded() ? nlohmann::ordered_json(x.text) : parsed;
        } else {
          return nlohmann::ordered_json(x);
        }
      },
      v);
}

}  // namespace

void enable(std::ostream& out, std::function<std::int64_t()> frame) {
  std::lock_guard lock(state().mutex);
  state().out = &out;
  state().frame = std::move(frame);
}

void disable() {
  std::lock_guard lock(state().mutex);
  state().out = nullptr;
  state().frame = nullptr;
}

bool enabled() {
  std::lock_guard lock(state().mutex);
  return state().out != nullptr;
}

void emit(const std::string& kind, const TraceFields& fields) {
  TraceState& s = state();
  std::lock_guard lock(s.mutex);  // worker threads log too
  if (!s.out) return;
  nlohmann::ordered_json line;
  line["frame"] = s.frame ? s.frame() : 0;
  line["kind"] = kind;
  for (const auto& [key, value] : fields) line[key] = toJson(value);
  *s.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  s.out->flush();
}

}  // namespace qv::trace
