#include "content/templates/stand_in_attacks.h"

#include <string>

#include "game/combat/units/player_combat.h"

namespace qv::content {
namespace {

/// One attack: its trigger, damage and duration, and a hit volume `size` wide centred `reach`
/// ahead of the fighter at `height`.
DamageObject attack(std::string trigger, int damage, float duration, float reach, float height, float size,
                    std::string hitSFX) {
  DamageObject d(damage);
  d.animTrigger = std::move(trigger);
  d.duration = duration;
  d.collDistance = reach;
  d.collHeight = height;
  d.CollSize = size;
  d.hitSFX = std::move(hitSFX);
  return d;
}

}  // namespace

void giveStandInAttacks(PlayerCombat& combat) {
  // Durations end each step a little before its clip does, so that the next step of a chain
  // starts from the delayed Ready rather than after the clip has run out.
  combat.PunchCombo = {attack("Punch1", 1, 0.36f, 0.75f, 1.35f, 0.8f, "PunchHit"),
                       attack("Punch2", 1, 0.4f, 0.75f, 1.35f, 0.8f, "PunchHit"),
                       attack("Punch3", 2, 0.54f, 0.85f, 1.3f, 0.9f, "PunchHit")};
  combat.KickCombo = {attack("Kick1", 2, 0.5f, 0.9f, 1.0f, 0.9f, "KickHit"),
                      attack("Kick2", 3, 0.63f, 0.95f, 1.1f, 0.9f, "KickHit")};
  combat.JumpKickData = attack("JumpKick", 2, 0.35f, 0.8f, 0.9f, 1.0f, "KickHit");
  combat.JumpKickData.knockDown = true;
  combat.GroundPunchData = attack("GroundPunch", 2, 0.54f, 0.8f, 0.3f, 1.0f, "PunchHit");
  combat.GroundPunchData.isGroundAttack = true;
  combat.GroundKickData = attack("GroundKick", 2, 0.54f, 0.9f, 0.3f, 1.0f, "KickHit");
  combat.GroundKickData.isGroundAttack = true;
  combat.defenceHitSFX = "DefendHit";
}

}  // namespace qv::content
