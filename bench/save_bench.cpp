// Saving and loading the profile value (MS-NRBF in Base64) at a large roster: 50 fighters and
// 50 opponents, all beaten. Every profile change is saved at once, on the main thread.
#include <benchmark/benchmark.h>

#include <string>

#include "game/state/profile_codec.h"

namespace {

Wux::UserInfo largeProfile() {
  const Wux::DateTime now{638'501'616'000'000'000, Wux::DateTimeKind::Local};
  Wux::UserInfo user = Wux::UserInfo::fresh(now);
  for (int id = 2; id <= 50; ++id) {
    Wux::PlayerInfo fighter = Wux::PlayerInfo::fresh(now);
    fighter.playerId = id;
    fighter.isDead = id % 3 == 0;
    user.playerInfo.add(id, fighter);
    user.enemyInfo.add(id, Wux::PlayerInfo::fresh(now));
  }
  for (int id = 1; id <= 50; ++id) user.enemyLost(id);
  return user;
}

void BM_SaveProfile(benchmark::State& state) {
  const Wux::UserInfo user = largeProfile();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string value = Wux::encodeProfile(user);
    bytes = value.size();
    benchmark::DoNotOptimize(value);
  }
  state.counters["value_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond);

void BM_LoadProfile(benchmark::State& state) {
  const std::string value = Wux::encodeProfile(largeProfile());
  for (auto _ : state) {
    auto user = Wux::decodeProfile(value);
    if (!user) state.SkipWithError("the profile did not decode");
    benchmark::DoNotOptimize(user);
  }
  state.counters["value_bytes"] = static_cast<double>(value.size());
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMicrosecond);

}  // namespace
