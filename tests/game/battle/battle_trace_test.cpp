#include "game/battle/battle_trace.h"

#include <gtest/gtest.h>

#include "game/services/trace_capture.h"

namespace Wux {
namespace {

TEST(BattleTrace, WritesRoundAndScoreAsArray) {
  qv::test::TraceCapture capture;
  traceBattle(BattleEvent::RoundEnd, 3, 1, 1);
  traceBattle(BattleEvent::BattleEnd, 4, 2, 1, BattleResult::PlayerWin);
  auto lines = capture.lines("battle");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "round_end");
  EXPECT_EQ(lines[0]["round"], 3);
  EXPECT_EQ(lines[0]["score"], nlohmann::json::array({1, 1}));
  EXPECT_FALSE(lines[0].contains("result"));
  EXPECT_EQ(lines[1]["event"], "battle_end");
  EXPECT_EQ(lines[1]["result"], "player_win");
}

TEST(BattleTrace, EveryEventHasItsName) {
  EXPECT_EQ(battleEventName(BattleEvent::Countdown), "countdown");
  EXPECT_EQ(battleEventName(BattleEvent::SlowMo), "slowmo");
  EXPECT_EQ(battleEventName(BattleEvent::TimeUp), "time_up");
  EXPECT_EQ(battleEventName(BattleEvent::PopupButtons), "popup_buttons");
}

}  // namespace
}  // namespace Wux
