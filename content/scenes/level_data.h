// A level of the level mode as data: one file per level, content/levels/level<N>.json, read
// into these plain records. The stage runs along the fighting line from its start (distance 0,
// the left of the screen) to its end; positions are a distance along it and a depth.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::content {

/// The look of a stage.
enum class StageTheme { Courtyard, Street, Dock, Temple };

/// A position on the stage: metres from its start, and depth (z, 0 on the fighting line).
struct StageSpot {
  float distance = 0;
  float depth = 0;
};

/// One enemy of a wave: an opponent of the roster with the level's toughness.
struct LevelEnemy {
  int opponent = 1;  // roster id, "Opponent<id>"
  StageSpot at;
  std::optional<int> hp;                 // MaxHp; the opponent's own when absent
  std::optional<float> attackInterval;   // seconds; the opponent's own when absent
  std::optional<float> defendChance;     // percent; the opponent's own when absent
};

struct LevelWave {
  std::string name;
  /// Distance of the wave's far edge: the camera stops there until the wave is cleared.
  float areaEnd = 0;
  std::vector<LevelEnemy> enemies;
};

/// Something lying along the way: a pickup, a weapon or a breakable prop, by template name.
struct LevelProp {
  std::string kind;
  StageSpot at;
};

struct LevelData {
  std::string name;
  StageTheme theme = StageTheme::Courtyard;
  /// The stage's length; every wave's area ends within it.
  float length = 0;
  int maxAttackers = 3;
  bool slowMotionOnLastHit = false;
  std::vector<LevelWave> waves;
  std::vector<LevelProp> props;
};

/// The stage's depth either side of the fighting line, for every level.
inline constexpr float kStageHalfDepth = 3.0f;

/// The template names a prop may have.
bool isLevelPropKind(std::string_view kind);

/// Reads and checks one level file's text. `source` names it in errors. On a fault: none, and
/// `error` is "<source>: <what>", naming the first bad field ("waves[1].enemies[0].opponent is
/// 9, outside 1..8") or, for text that is not JSON, the line and column.
std::optional<LevelData> parseLevelData(std::string_view text, const std::string& source, std::string& error);

/// Reads `<folder>/level<number>.json`; a file that cannot be opened is an error naming it.
std::optional<LevelData> loadLevelFile(const std::string& folder, int number, std::string& error);

}  // namespace qv::content
