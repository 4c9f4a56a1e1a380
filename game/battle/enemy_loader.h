// Creates the round's opponent where the loader stands, from the template chosen on the main
// screen, when the battle scene's objects are created (before any start hook runs).
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace Wux {

class EnemyLoader : public qv::Component {
 public:
  /// The template used when loadEnemy is given none; set from GlobalPlayerData on creation.
  std::string enemyPrefab;
  /// The opponent created for this round; none until then (or when no template could be made).
  qv::Handle<qv::GameObject> Enemy;
  /// Where the opponent is placed: the loader's own world position.
  qv::Vec3 initialPos;
  /// Made when neither the given template nor enemyPrefab can be instantiated, so that a
  /// battle always has an opponent; "" for none.
  std::string fallbackPrefab = "EnemyFighter";

  /// Instantiates `enemyObj` (enemyPrefab for "") at initialPos, keeping its rotation.
  void loadEnemy(std::string_view enemyObj);

  std::string typeName() const override { return "EnemyLoader"; }

 protected:
  void awake() override;
};

}  // namespace Wux
