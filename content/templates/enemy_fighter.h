// The opponent's logic on a built fighter: its AI with the arena's defaults and, until the
// fighters' own data gives them, a small set of attacks on the shared clips.
#pragma once

#include <vector>

#include "game/combat/units/damage_object.h"
#include "platform/engine.h"

class EnemyAI;
class UnitAnimator;

namespace qv::content {

/// Adds the EnemyAI to an opponent's root, wired to its body and its model's bridge. The AI
/// starts switched off: the battle switches it on when the fight starts.
EnemyAI& addEnemyAI(GameObject& root, UnitAnimator& bridge);

/// The attacks every opponent has for now, on the triggers of the shared controller.
struct EnemyAttacks {
  std::vector<DamageObject> single;
  std::vector<DamageObject> punchCombo;
  std::vector<DamageObject> kickCombo;
};
EnemyAttacks builtInEnemyAttacks();

}  // namespace qv::content
