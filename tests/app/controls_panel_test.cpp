// The controls page end to end: rebinding with the mouse, with the keyboard alone and with a pad
// alone, kept in the store, and in force in the next battle.
#include <gmock/gmock.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "game/combat/units/key_bindings.h"
#include "platform/desktop/sqlite_store.h"
#include "support/run_game.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

using nlohmann::json;

std::string script(const test::TempDir& dir, const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = dir.path() + "/" + name;
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
  return path;
}

std::string key(int frame, const char* k) {
  return "{\"frame\": " + std::to_string(frame) + ", \"kind\": \"key\", \"key\": \"" + k + "\"}";
}
std::string pad(int frame, int b) {
  return "{\"frame\": " + std::to_string(frame) + ", \"kind\": \"joypad\", \"button\": " + std::to_string(b) + "}";
}

KeyBindings saved(const std::string& data) {
  SqliteStore store(data);
  return KeyBindings::parse(store.getString(KeyBindings::kStoreKey));
}

TEST(ControlsPanel, TheMouseTheKeyboardAndAPadEachRebindAndTheNextBattleUsesIt) {
  test::TempDir dir;
  const std::string data = dir.path() + "/data";
  std::vector<std::string> lines = {
      // The mouse: the punch row, then V.
      "{\"frame\": 5, \"kind\": \"tap\", \"object\": \"ControlsPanel/Punch\"}", key(7, "V"),
      // The keyboard alone: down to the kick row (the punch row is chosen now), Return, then B.
      key(10, "Down"), key(12, "Return"), key(14, "B")};
  // A pad alone: the d-pad down to the jump row, south to choose, then the right shoulder.
  lines.push_back(pad(20, 11));
  lines.push_back(pad(22, 11));
  lines.push_back(pad(24, 0));
  lines.push_back(pad(26, 5));
  test::runGameTrace({"--headless", "--scene", "Controls", "--frames", "30", "--script", script(dir, "page.jsonl", lines),
       "--data-dir", data});
  const KeyBindings b = saved(data);
  EXPECT_EQ(b.punch, std::vector<Key>{Key::V});
  EXPECT_EQ(b.kick, std::vector<Key>{Key::B});
  EXPECT_EQ(b.padJump, std::vector<int>{5});
  EXPECT_EQ(b.padPunch, std::vector<int>{2}) << "the others keep theirs";

  // A conflict swaps: Z (free now) goes to kick, and then kick's Z to punch gives kick punch's V.
  test::runGameTrace({"--headless", "--scene", "Controls", "--frames", "30", "--data-dir", data, "--script",
       script(dir, "swap.jsonl",
              {"{\"frame\": 5, \"kind\": \"tap\", \"object\": \"ControlsPanel/Punch\"}", key(7, "B")})});
  EXPECT_EQ(saved(data).punch, std::vector<Key>{Key::B});
  EXPECT_EQ(saved(data).kick, std::vector<Key>{Key::V});

  // The next battle (training, with the lab's meter in the trace): V kicks now, X does nothing.
  const auto battle = test::runGameTrace({"--headless", "--scene", "Game", "--setting", "game.training=true", "--trace", "--frames",
                           "300", "--data-dir", data, "--script",
                           script(dir, "fight.jsonl", {key(200, "X"), key(250, "V")})});
  std::vector<std::int64_t> attacks;
  for (const auto& j : battle)
    if (j.value("kind", "") == "lab" && j.value("side", "") == "player") attacks.push_back(j["frame"]);
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_GT(attacks[0], 250);

  // Reset: the defaults again.
  test::runGameTrace({"--headless", "--scene", "Controls", "--frames", "20", "--data-dir", data, "--script",
       script(dir, "reset.jsonl", {"{\"frame\": 5, \"kind\": \"tap\", \"object\": \"ControlsPanel/Reset\"}"})});
  EXPECT_EQ(saved(data).punch, std::vector<Key>{Key::Z});
  EXPECT_EQ(saved(data).padJump, std::vector<int>{0});
}

TEST(ControlsPanel, OpensFromTheMainScreensSettings) {
  test::TempDir dir;
  const std::string data = dir.path() + "/data";
  test::runGameTrace({"--headless", "--frames", "90", "--data-dir", data, "--script",
       script(dir, "menu.jsonl",
              {"{\"frame\": 5, \"kind\": \"tap\", \"object\": \"Settings\"}",
               "{\"frame\": 40, \"kind\": \"tap\", \"object\": \"SettingsPanel/Controls\"}",
               "{\"frame\": 60, \"kind\": \"tap\", \"object\": \"ControlsPanel/Punch\"}", key(62, "V")})});
  EXPECT_EQ(saved(data).punch, std::vector<Key>{Key::V});
}

}  // namespace
}  // namespace qv::app
