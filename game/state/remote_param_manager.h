// Balancing numbers that can change without a release: stamina and health of the player's fighter
// and of the opponent for each of the 15 level scenes, and three ad-network switches. The
// remote-settings binding (platform/remote_config.h) sets them by property name; each setter
// mirrors its value into the store, and the start hook reads the store back with built-in
// defaults, so the last known values hold offline. Nothing in the game reads them yet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine.h"
#include "platform/remote_config.h"
#include "platform/singleton.h"

namespace Wux {

class RemoteParamManager : public qv::Component, public qv::RemoteConfigurable {
 public:
  static constexpr int kLevels = 15;
  /// The four numbers each level has.
  enum class Stat { PlayerStamina, PlayerHealth, EnemyStamina, EnemyHealth };

  RemoteParamManager();
  ~RemoteParamManager() override;

  /// The component, once its scene has started; none before or after it is destroyed.
  static RemoteParamManager* instance() { return instance_; }

  // The numbers by kind and level (1 to 15) --------------------------------------------------
  /// The value; 0 for a level outside 1 to 15.
  int value(Stat stat, int level) const;
  /// The setter of the property: field := value, stored under its key (no flush).
  void setValue(Stat stat, int level, int value);
  /// The store key and property name, "p_level_7_health"; "" outside 1 to 15.
  static std::string keyFor(Stat stat, int level);
  /// The built-in default used when the stored value is 0 or absent; 0 outside 1 to 15.
  static int defaultValue(Stat stat, int level);

  // The named properties: p_level_1_stamina() … e_level_15_health() read, the overloads with
  // an argument are the setters.
#define QV_REMOTE_LEVEL_PROPERTIES(N)                                                        \
  int p_level_##N##_stamina() const { return value(Stat::PlayerStamina, N); }                \
  void p_level_##N##_stamina(int v) { setValue(Stat::PlayerStamina, N, v); }                 \
  int p_level_##N##_health() const { return value(Stat::PlayerHealth, N); }                  \
  void p_level_##N##_health(int v) { setValue(Stat::PlayerHealth, N, v); }                   \
  int e_level_##N##_stamina() const { return value(Stat::EnemyStamina, N); }                 \
  void e_level_##N##_stamina(int v) { setValue(Stat::EnemyStamina, N, v); }                  \
  int e_level_##N##_health() const { return value(Stat::EnemyHealth, N); }                   \
  void e_level_##N##_health(int v) { setValue(Stat::EnemyHealth, N, v); }
  QV_REMOTE_LEVEL_PROPERTIES(1)
  QV_REMOTE_LEVEL_PROPERTIES(2)
  QV_REMOTE_LEVEL_PROPERTIES(3)
  QV_REMOTE_LEVEL_PROPERTIES(4)
  QV_REMOTE_LEVEL_PROPERTIES(5)
  QV_REMOTE_LEVEL_PROPERTIES(6)
  QV_REMOTE_LEVEL_PROPERTIES(7)
  QV_REMOTE_LEVEL_PROPERTIES(8)
  QV_REMOTE_LEVEL_PROPERTIES(9)
  QV_REMOTE_LEVEL_PROPERTIES(10)
  QV_REMOTE_LEVEL_PROPERTIES(11)
  QV_REMOTE_LEVEL_PROPERTIES(12)
  QV_REMOTE_LEVEL_PROPERTIES(13)
  QV_REMOTE_LEVEL_PROPERTIES(14)
  QV_REMOTE_LEVEL_PROPERTIES(15)
#undef QV_REMOTE_LEVEL_PROPERTIES

  // The ad-network switches ------------------------------------------------------------------
  bool isAdmobOn() const { return _isAdmobOn; }
  /// Not stored.
  void isAdmobOn(bool on) { _isAdmobOn = on; }
  bool isVantroAdsOn() const { return _isVantroAdsOn; }
  /// Stores 1 − value under "vantroad" (1 = off) and logs the stored number.
  void isVantroAdsOn(bool on);
  bool isChartboostOn() const { return _isChartboostOn; }
  /// Stores 1 − value under "chartboost" (1 = off).
  void isChartboostOn(bool on);

  /// The binding's entry: a number property takes a whole number in int range, a switch
  /// true or false; anything else is the wrong type.
  qv::RemoteApplyResult setRemoteProperty(std::string_view name, const qv::RemoteValue& value) override;

  /// The load sequence of the start hook: switches, then numbers, straight into the fields.
  void loadStoredValues();

  std::string typeName() const override { return "RemoteParamManager"; }

 protected:
  void start() override;
  void onDestroy() override;

 private:
  static constexpr int kStats = 4;
  /// The stat and level of a property name such as "e_level_7_health".
  static std::optional<std::pair<Stat, int>> parseName(std::string_view name);

  std::array<std::array<int, kLevels>, kStats> values_{};
  bool _isAdmobOn = false;
  bool _isVantroAdsOn = false;
  bool _isChartboostOn = false;

  static qv::ProcessValue<RemoteParamManager*> instance_;
};

}  // namespace Wux
