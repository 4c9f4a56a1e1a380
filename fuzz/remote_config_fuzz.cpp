// libFuzzer target for the remote-settings document: the reader of the binding, and the
// balancing numbers and ad switches it sets by name.
//
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - a refused document says why;
// - the members come once each, by name, and written back as a document they read back equal;
// - what a member sets is the value it carries, stored under its key, and a manager loading the
//   store afterwards has it too (a stored 0 stands for the built-in default).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/state/remote_param_manager.h"
#include "platform/kvstore.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/services/memory_store.h"
#include "platform/singleton.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "remote_config_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

using Wux::RemoteParamManager;
using Stat = RemoteParamManager::Stat;

nlohmann::json toJson(const qv::RemoteValue& v) {
  return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

std::string documentOf(const std::vector<qv::RemoteMember>& members) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& m : members)
    if (m.value) doc[m.name] = toJson(*m.value);
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool validUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::setStderrLogEnabled(false);
  qv::Singleton<qv::KvStore>::emplace<qv::MemoryStore>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<qv::RemoteMember> members;
  std::string error;
  if (!qv::parseRemoteDocument(text, members, error)) {
    if (error.empty()) broken("a refused document says why");
    return 0;
  }
  for (size_t i = 1; i < members.size(); ++i)
    if (!(members[i - 1].name < members[i].name)) broken("the members come once each, by name");

  // Written back (members of no usable kind left out), the document reads back to the same.
  std::vector<qv::RemoteMember> usable;
  bool utf8 = true;
  for (const auto& m : members)
    if (m.value) {
      usable.push_back(m);
      utf8 = utf8 && validUtf8(m.name) &&
             (!std::holds_alternative<std::string>(*m.value) || validUtf8(std::get<std::string>(*m.value)));
    }
  if (utf8) {
    std::vector<qv::RemoteMember> again;
    std::string why;
    if (!qv::parseRemoteDocument(documentOf(usable), again, why) || again.size() != usable.size())
      broken("a document written back reads back");
    for (size_t i = 0; i < usable.size(); ++i)
      if (again[i].name != usable[i].name || again[i].value != usable[i].value)
        broken("a document written back reads back equal");
  }

  // Applied to the balancing numbers: each member lands where its name says.
  qv::KvStore& store = qv::prefs();
  store.deleteAll();
  RemoteParamManager manager;
  std::map<std::pair<Stat, int>, int> numbers;
  std::map<std::string, bool> switches;
  for (const auto& m : members) {
    if (!m.value) continue;
    const qv::RemoteApplyResult result = manager.setRemoteProperty(m.name, *m.value);
    if (result != qv::RemoteApplyResult::Applied) continue;
    if (const bool* on = std::get_if<bool>(&*m.value)) {
      switches[m.name] = *on;
      continue;
    }
    const std::int64_t* n = std::get_if<std::int64_t>(&*m.value);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) broken("a number property takes only a whole number in int range");
    bool found = false;
    for (Stat stat : {Stat::PlayerStamina, Stat::PlayerHealth, Stat::EnemyStamina, Stat::EnemyHealth})
      for (int level = 1; level <= RemoteParamManager::kLevels; ++level)
        if (RemoteParamManager::keyFor(stat, level) == m.name) {
          numbers[{stat, level}] = static_cast<int>(*n);
          found = true;
        }
    if (!found) broken("only a property's own name sets a number");
  }
  RemoteParamManager reloaded;
  reloaded.loadStoredValues();
  for (const auto& [where, v] : numbers) {
    const auto [stat, level] = where;
    if (manager.value(stat, level) != v) broken("a number set is the value its member carries");
    if (store.getInt(RemoteParamManager::keyFor(stat, level), 0) != v) broken("a number set is stored under its key");
    const int expected = v == 0 ? RemoteParamManager::defaultValue(stat, level) : v;
    if (reloaded.value(stat, level) != expected) broken("a number set comes back from the store");
  }
  for (const auto& [name, on] : switches) {
    if (name == "isAdmobOn" && manager.isAdmobOn() != on) broken("the AdMob switch is set");
    if (name == "isVantroAdsOn" && (manager.isVantroAdsOn() != on || reloaded.isVantroAdsOn() != on))
      broken("the Vantro switch is set and stored");
    if (name == "isChartboostOn" && (manager.isChartboostOn() != on || reloaded.isChartboostOn() != on))
      broken("the Chartboost switch is set and stored");
  }
  return 0;
}
