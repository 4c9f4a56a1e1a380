#include "game/state/remote_param_manager.h"

#include <charconv>
#include <limits>

#include "platform/kvstore.h"
#include "platform/log.h"

namespace Wux {
namespace {

constexpr const char* kVantroKey = "vantroad";
constexpr const char* kChartboostKey = "chartboost";

// Built-in defaults by level: player stamina, player health, opponent stamina, opponent health.
constexpr int kDefaults[RemoteParamManager::kLevels][4] = {
    {200, 100, 130, 80},  {200, 100, 140, 85},  {200, 100, 150, 90},  {200, 100, 150, 100},
    {200, 110, 160, 110}, {200, 120, 180, 130}, {200, 125, 200, 145}, {200, 130, 200, 155},
    {200, 135, 200, 160}, {200, 145, 200, 170}, {200, 155, 200, 180}, {200, 155, 200, 185},
    {200, 155, 200, 195}, {200, 155, 200, 205}, {200, 170, 200, 220},
};

constexpr RemoteParamManager::Stat kAllStats[] = {
    RemoteParamManager::Stat::PlayerStamina, RemoteParamManager::Stat::PlayerHealth,
    RemoteParamManager::Stat::EnemyStamina, RemoteParamManager::Stat::EnemyHealth};

bool validLevel(int level) { return level >= 1 && level <= RemoteParamManager::kLevels; }

}  // namespace

qv::ProcessValue<RemoteParamManager*> RemoteParamManager::instance_;

RemoteParamManager::RemoteParamManager() = default;

RemoteParamManager::~RemoteParamManager() {
  if (instance_ == this) instance_ = nullptr;
}

int RemoteParamManager::value(Stat stat, int level) const {
  return validLevel(level) ? values_[static_cast<int>(stat)][level - 1] : 0;
}

void RemoteParamManager::setValue(Stat stat, int level, int value) {
  if (!validLevel(level)) return;
  values_[static_cast<int>(stat)][level - 1] = value;
  qv::prefs().setInt(keyFor(stat, level), value);
}

std::string RemoteParamManager::keyFor(Stat stat, int level) {
  if (!validLevel(level)) return {};
  const bool player = stat == Stat::PlayerStamina || stat == Stat::PlayerHealth;
  const bool stamina = stat == Stat::PlayerStamina || stat == Stat::EnemyStamina;
  return std::string(player ? "p" : "e") + "_level_" + std::to_string(level) + (stamina ? "_stamina" : "_health");
}

int RemoteParamManager::defaultValue(Stat stat, int level) {
  return validLevel(level) ? kDefaults[level - 1][static_cast<int>(stat)] : 0;
}

void RemoteParamManager::isVantroAdsOn(bool on) {
  _isVantroAdsOn = on;
  const int stored = on ? 0 : 1;
  qv::prefs().setInt(kVantroKey, stored);
  qv::logDebug(std::string(kVantroKey) + ": " + std::to_string(stored));
}

void RemoteParamManager::isChartboostOn(bool on) {
  _isChartboostOn = on;
  qv::prefs().setInt(kChartboostKey, on ? 0 : 1);
}

std::optional<std::pair<RemoteParamManager::Stat, int>> RemoteParamManager::parseName(std::string_view name) {
  // <p|e>_level_<N>_<stamina|health>
  constexpr std::string_view kLevel = "_level_";
  if (name.size() < 2 || (name[0] != 'p' && name[0] != 'e') || name.substr(1, kLevel.size()) != kLevel)
    return std::nullopt;
  const bool player = name[0] == 'p';
  std::string_view rest = name.substr(1 + kLevel.size());
  int level = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), level);
  if (ec != std::errc() || end == rest.data() || rest[0] == '0' || !validLevel(level)) return std::nullopt;
  std::string_view suffix(end, static_cast<size_t>(rest.data() + rest.size() - end));
  if (suffix == "_stamina") return std::pair{player ? Stat::PlayerStamina : Stat::EnemyStamina, level};
  if (suffix == "_health") return std::pair{player ? Stat::PlayerHealth : Stat::EnemyHealth, level};
  return std::nullopt;
}

qv::RemoteApplyResult RemoteParamManager::setRemoteProperty(std::string_view name, const qv::RemoteValue& value) {
  using qv::RemoteApplyResult;
  if (name == "isAdmobOn" || name == "isVantroAdsOn" || name == "isChartboostOn") {
    const bool* on = std::get_if<bool>(&value);
    if (!on) return RemoteApplyResult::WrongType;
    if (name == "isAdmobOn") isAdmobOn(*on);
    else if (name == "isVantroAdsOn") isVantroAdsOn(*on);
    else isChartboostOn(*on);
    return RemoteApplyResult::Applied;
  }
  auto property = parseName(name);
  if (!property) return RemoteApplyResult::UnknownName;
  const std::int64_t* number = std::get_if<std::int64_t>(&value);
  if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
    return RemoteApplyResult::WrongType;
  setValue(property->first, property->second, static_cast<int>(*number));
  return RemoteApplyResult::Applied;
}

void RemoteParamManager::loadStoredValues() {
  qv::KvStore& store = qv::prefs();
  _isVantroAdsOn = store.getInt(kVantroKey, 0) != 1;
  _isChartboostOn = store.getInt(kChartboostKey, 0) != 1;
  for (Stat stat : kAllStats)
    for (int level = 1; level <= kLevels; ++level) values_[static_cast<int>(stat)][level - 1] = store.getInt(keyFor(stat, level), 0);
  // A stored 0 (or none) means "not configured": negative values are kept.
  for (Stat stat : kAllStats)
    for (int level = 1; level <= kLevels; ++level) {
      int& v = values_[static_cast<int>(stat)][level - 1];
      if (v == 0) v = defaultValue(stat, level);
    }
}

void RemoteParamManager::start() {
  loadStoredValues();
  instance_ = this;
}

void RemoteParamManager::onDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

}  // namespace Wux
