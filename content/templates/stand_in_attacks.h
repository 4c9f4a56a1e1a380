// The attacks a player's fighter starts with until its build's own fighter data gives them: a
// punch chain of three, a kick chain of two, a jump kick and the two ground attacks, on the
// shared controller's triggers.
#pragma once

class PlayerCombat;

namespace qv::content {

/// Fills the attack lists and records of `combat`.
void giveStandInAttacks(PlayerCombat& combat);

}  // namespace qv::content
