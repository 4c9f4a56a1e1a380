// The "battle" kind of the --trace stream: one line per step of a battle's rounds.
//   {"frame":N,"kind":"battle","event":E,"round":R,"score":[P,O]}
// P and O are the rounds won by the player and by the opponent; "battle_end" adds
// "result":"player_win" | "player_lose" | "tied".
#pragma once

#include <optional>
#include <string_view>

#include "game/state/game_state_manager.h"

namespace Wux {

/// What happened: E in the line above.
enum class BattleEvent { Countdown, Fight, SlowMo, TimeUp, RoundEnd, BattleEnd, PopupButtons };

/// The event's name in the trace ("countdown", "fight", "slowmo", "time_up", "round_end",
/// "battle_end", "popup_buttons").
std::string_view battleEventName(BattleEvent event);

/// The result's name in the trace ("player_lose", "player_win", "tied").
std::string_view battleResultName(BattleResult result);

/// Writes one battle line when tracing is on; `result` is left out when absent.
void traceBattle(BattleEvent event, int round, int playerScore, int opponentScore,
                 std::optional<BattleResult> result = std::nullopt);

}  // namespace Wux
