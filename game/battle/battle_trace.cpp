/*
 * Turns the steps of a battle into lines of the trace stream. Two switches map the enums to fixed
 * strings, and traceBattle joins them with the round and the score in one field list emitted under
 * the kind "battle". Nothing is remembered between calls.
 */
#include "game/battle/battle_trace.h"

#include <cstdint>
#include <string>

#include "platform/trace.h"

namespace Wux {

std::string_view battleEventName(BattleEvent event) {
  switch (event) {
    case BattleEvent::Countdown: return "countdown";
    case BattleEvent::Fight: return "fight";
    case BattleEvent::SlowMo: return "slowmo";
    case BattleEvent::TimeUp: return "time_up";
    case BattleEvent::RoundEnd: return "round_end";
    case BattleEvent::BattleEnd: return "battle_end";
    case BattleEvent::PopupButtons: return "popup_buttons";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "unknown";
}

std::string_view battleResultName(BattleResult result) {
  switch (result) {
    case BattleResult::PlayerLose: return "player_lose";
    case BattleResult::PlayerWin: return "player_win";
    case BattleResult::Tied: return "tied";
  }
  return "unknown";
}

void traceBattle(BattleEvent event, int round, int playerScore, int opponentScore,
                 std::optional<BattleResult> result) {
  if (!qv::trace::enabled()) return;
  // The score goes in as raw JSON, so 2 and 1 come out as the array [2,1] rather than as a quoted
  // string.
  qv::TraceFields fields{{"event", std::string(battleEventName(event))},
                         {"round", static_cast<std::int64_t>(round)},
                         {"score", qv::RawJson{"[" + std::to_string(playerScore) + "," +
                                               std::to_string(opponentScore) + "]"}}};
  if (result) fields.emplace_back("result", std::string(battleResultName(*result)));
  qv::trace::emit("battle", fields);
}

}  // namespace Wux
