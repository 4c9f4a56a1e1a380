#include "platform/singleton.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace qv::detail {
namespace {

struct ResetEntry {
  std::uint64_t id;
  std::function<void()> reset;
  bool lasting;
};

struct Registry {
  std::vector<ResetEntry> entries;
  std::uint64_t nextId = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::uint64_t registerReset(std::function<void()> reset, bool lasting) {
  Registry& r = registry();
  std::uint64_t id = r.nextId++;
  r.entries.push_back({id, std::move(reset), lasting});
  return id;
}

void unregisterReset(std::uint64_t id) {
  std::erase_if(registry().entries, [id](const ResetEntry& e) { return e.id == id; });
}

}  // namespace qv::detail

namespace qv {

void resetAllSingletons() {
  // Singletons first, newest first, as a process tears down; each one-shot entry leaves the
  // list before it runs, so a destructor may create or reset others safely.
  auto& entries = detail::registry().entries;
  for (;;) {
    auto it = std::find_if(entries.rbegin(), entries.rend(), [](const detail::ResetEntry& e) { return !e.lasting; });
    if (it == entries.rend()) break;
    detail::ResetEntry entry = std::move(*it);
    entries.erase(std::next(it).base());
    entry.reset();
  }
  // Then every event loses its listeners.
  std::vector<std::function<void()>> lasting;
  for (auto& e : entries) lasting.push_back(e.reset);
  for (auto& reset : lasting) reset();
}

}  // namespace qv
