// PlayerCombat's lifecycle and its attacking side: combat input, combo chains, the hit test,
// the jump kick, ground attacks, items and the held weapon.
#include "game/combat/units/player_combat.h"

#include "game/combat/units/hit_volume_probe.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <numbers>

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/main_camera.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_state.h"
#include "game/state/game_state_manager.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace {

/// The scene object carried by a message's argument, or none.
qv::GameObject* objectArg(const qv::Arg& arg) {
  if (auto* const* g = std::any_cast<qv::GameObject*>(&arg)) return *g;
  return nullptr;
}

/// The facing of a horizontal input: the rounded sign of -x (screen-right is world -x).
DIRECTION facingOfInput(float x) { return x > 0 ? DIRECTION::Right : DIRECTION::Left; }

bool isFacing(DIRECTION d) { return d == DIRECTION::Left || d == DIRECTION::Right; }

}  // namespace

PlayerCombat::PlayerCombat() {
  bindMethod("Ready", [this] { Ready(); });
  bindMethod("Death", [this] { Death(); });
  bindMethod("pickupItem", [this] { pickupItem(); });
  bindMethod("ItemInRange", [this](const qv::Arg& a) { ItemInRange(objectArg(a)); });
  bindMethod("ItemOutOfRange", [this](const qv::Arg& a) { ItemOutOfRange(objectArg(a)); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void PlayerCombat::onEnable() {
  InputManager::onCombatInputEvent.add([this](INPUTACTION action) { CombatInputEvent(action); }, this);
  InputManager::onInputEvent.add([this](qv::Vec2 v) { MovementInputEvent(v); }, this);
}

void PlayerCombat::onDisable() {
  InputManager::onCombatInputEvent.removeAll(this);
  InputManager::onInputEvent.removeAll(this);
}

void PlayerCombat::start() {
  qv::GameObject& self = gameObject();
  if (!animator) animator = self.getComponentInChildren<UnitAnimator>();
  if (!playerState) playerState = self.getComponent<UnitState>();
  if (!rb) rb = self.getComponent<qv::Rigidbody>();
  inputManager = engine().findObjectOfType<InputManager>();

  EnemyLayer = qv::Layers::nameToLayer("Enemy");
  DestroyableObjectLayer = qv::Layers::nameToLayer("DestroyableObject");
  EnvironmentLayer = qv::Layers::nameToLayer("Environment");
  HitLayerMask = qv::Layers::bit(DestroyableObjectLayer) | qv::Layers::bit(EnemyLayer);

  if (!animator) qv::logError("No player animator found inside " + self.name());
  if (!playerState) qv::logError("No playerState component found on " + self.name());
  if (!rb) qv::logError("No rigidbody component found on " + self.name());

  if (!invulnerableDuringJump) HitableStates.push_back(UNITSTATE::JUMPING);
}

void PlayerCombat::update() {
  if (UnitAnimator* a = animator.get(); a && a->animator) isGrounded = a->animator->getBool("isGrounded");
  if (!isDead && isGrounded && listed(DefendStates, state())) defend();
}

void PlayerCombat::fixedUpdate() {
  if (!updateVelocity) return;
  if (rb) rb->setVelocity(fixedVelocity);
  updateVelocity = false;
}

void PlayerCombat::lateUpdate() { transferRootMotion(); }

void PlayerCombat::transferRootMotion() {
  UnitAnimator* bridge = animator.get();
  if (!bridge || !bridge->animator || !bridge->animator->applyRootMotion) return;
  qv::Transform& model = bridge->transform();
  if (model.localPosition == qv::Vec3::zero()) return;
  // The clips move the model; the unit takes the move over and the model returns to its root.
  transform().translate(model.localPosition * -toFloat(currentDirection));
  model.localPosition = qv::Vec3::zero();
}

void PlayerCombat::defend() {
  const bool held = InputManager::defendKeyDown;
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("Defend", held);
  if (!held) {
    setState(UNITSTATE::IDLE);
    return;
  }
  if (!canTurnWhileDefending) {
    // The facing is locked to where the fighter looks now (a half-finished turn included).
    const qv::Vec3 forward = transform().forward();
    float yaw = std::atan2(forward.x, forward.z) * 180.0f / std::numbers::pi_v<float>;
    if (yaw < 0) yaw += 360.0f;
    const long degrees = std::lround(yaw) % 360;
    currentDirection = degrees >= 180 && degrees <= 256 ? DIRECTION::Left : DIRECTION::Right;
  }
  TurnToDir(currentDirection);
  SetVelocity(qv::Vec3::zero());
  setState(UNITSTATE::DEFEND);
}

// ---------------------------------------------------------------------------------------------
// Input and attacks

void PlayerCombat::MovementInputEvent(qv::Vec2 inputVector) {
  if (inputVector.x != 0) currentDirection = facingOfInput(inputVector.x);
}

void PlayerCombat::CombatInputEvent(INPUTACTION action) {
  if (!listed(AttackStates, state()) || isDead) return;
  if (action == INPUTACTION::PUNCH) {
    if (isGrounded && currentWeapon) {
      useCurrentWeapon();
      return;
    }
    if (isGrounded && itemInRange) {
      interactWithItem();
      return;
    }
    if (state() != UNITSTATE::PUNCH && isGrounded && NearbyEnemyDown()) {
      if (!GroundPunchData.animTrigger.empty()) doAttack(GroundPunchData, UNITSTATE::GROUNDPUNCH, INPUTACTION::PUNCH);
      return;
    }
  }
  if (resetComboChainOnChangeCombo && lastAttackInput != action) attackNum = -1;
  if (action == INPUTACTION::PUNCH)
    punchPressed();
  else if (action == INPUTACTION::KICK)
    kickPressed();
}

void PlayerCombat::punchPressed() {
  const UNITSTATE s = state();
  if (s != UNITSTATE::PUNCH && s != UNITSTATE::KICK && isGrounded) {
    chainStep(PunchCombo, continuePunchCombo, UNITSTATE::PUNCH, INPUTACTION::PUNCH, true);
  } else if (s == UNITSTATE::PUNCH && !continuePunchCombo && isGrounded) {
    // The next step starts in Ready; the last step of the chain takes no continue press.
    if (attackNum < static_cast<int>(PunchCombo.size()) - 1) {
      continuePunchCombo = true;
      continueKickCombo = false;
    }
  } else if (!isGrounded) {
    jumpKick();
  }
}

void PlayerCombat::kickPressed() {
  const UNITSTATE s = state();
  if (!isGrounded) {
    jumpKick();
  } else if (s != UNITSTATE::KICK && NearbyEnemyDown()) {
    if (!GroundKickData.animTrigger.empty()) doAttack(GroundKickData, UNITSTATE::GROUNDKICK, INPUTACTION::KICK);
  } else if (s != UNITSTATE::KICK && s != UNITSTATE::PUNCH) {
    chainStep(KickCombo, continueKickCombo, UNITSTATE::KICK, INPUTACTION::KICK, false);
  } else if (s == UNITSTATE::KICK && !continueKickCombo) {
    if (attackNum < static_cast<int>(KickCombo.size()) - 1) {
      continueKickCombo = true;
      continuePunchCombo = false;
    }
  }
}

void PlayerCombat::chainStep(std::vector<DamageObject>& chain, bool continueFlag, UNITSTATE state, INPUTACTION input,
                             bool needTrigger) {
  const bool inWindow =
      lastAttack && now() < lastAttackTime + lastAttack->duration + lastAttack->comboResetTime;
  const bool next = inWindow && !continueFlag && attackNum < static_cast<int>(chain.size()) - 1;
  attackNum = next ? attackNum + 1 : 0;
  if (attackNum >= static_cast<int>(chain.size())) return;
  DamageObject& step = chain[static_cast<size_t>(attackNum)];
  if (needTrigger && step.animTrigger.empty()) return;
  doAttack(step, state, input);
}

void PlayerCombat::jumpKick() {
  // JUMPKICK takes no combat input: one jump gives at most one jump kick.
  if (JumpKickData.animTrigger.empty()) return;
  doAttack(JumpKickData, UNITSTATE::JUMPKICK, INPUTACTION::KICK);
  startRoutine(JumpKickInProgress(), "JumpKickInProgress");
}

void PlayerCombat::doAttack(DamageObject& d, UNITSTATE state, INPUTACTION inputAction) {
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger(d.animTrigger);
  setState(state);
  d.inflictor = &gameObject();
  lastAttack = d;
  lastAttack->damage = powerUpDamage(d.damage, inputAction);
  lastAttackTime = now();
  lastAttackInput = inputAction;
  lastAttackDirection = currentDirection;
  TurnToDir(currentDirection);
  SetVelocity(qv::Vec3::zero());
  if (state != UNITSTATE::JUMPKICK) invoke("Ready", d.duration);
}

int PlayerCombat::powerUpDamage(int damage, INPUTACTION inputAction) {
  const Wux::GameStateManager& gsm = Wux::GameStateManager::instance();
  const bool doubled = (inputAction == INPUTACTION::PUNCH && gsm.isDoublePunch) ||
                       (inputAction == INPUTACTION::KICK && gsm.isDoubleKick);
  if (!doubled) return damage;
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  if (damage > kMax / 2) return kMax;
  if (damage < kMin / 2) return kMin;
  return damage * 2;
}

void PlayerCombat::Ready() {
  // A step that hit nothing breaks the chain: the next press starts again at step 0.
  if (comboContinueOnHit && !targetHit) {
    lastAttackTime = 0;
    continuePunchCombo = false;
    continueKickCombo = false;
  }
  if (continuePunchCombo) {
    continueChain(PunchCombo, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
  } else if (continueKickCombo) {
    continueChain(KickCombo, UNITSTATE::KICK, INPUTACTION::KICK);
  } else {
    setState(UNITSTATE::IDLE);
  }
}

void PlayerCombat::continueChain(std::vector<DamageObject>& chain, UNITSTATE state, INPUTACTION input) {
  continuePunchCombo = false;
  continueKickCombo = false;
  attackNum = attackNum < static_cast<int>(chain.size()) - 1 ? attackNum + 1 : 0;
  // A missing step or one without a trigger starts nothing and leaves the state as it is.
  if (attackNum >= static_cast<int>(chain.size())) return;
  DamageObject& step = chain[static_cast<size_t>(attackNum)];
  if (!step.animTrigger.empty()) doAttack(step, state, input);
}

// ---------------------------------------------------------------------------------------------
// Hit tests

std::vector<qv::Collider*> PlayerCombat::collidersInHitBox(DIRECTION facing) const {
  const DamageObject& d = *lastAttack;
  const qv::Vec3 centre = transform().position() + qv::Vec3::up() * d.collHeight +
                          qv::Vec3::right() * (d.collDistance * toFloat(facing));
  const qv::Vec3 half{d.CollSize / 2, d.CollSize / 2, hitZRange / 2};
  HitVolumeProbe::onCheck.raise(HitVolumeCheck{&gameObject(), centre, half});
  return qv::PhysicsWorld::of(engine()).overlapBox(centre, half, qv::Quat{}, HitLayerMask);
}

void PlayerCombat::CheckForHit() {
  if (!lastAttack) return;
  const std::vector<qv::Collider*> found = collidersInHitBox(lastAttackDirection);
  // Each collider once, in the order found; a target hit earlier may already be gone.
  for (qv::Collider* c : found)
    if (auto* target = c->gameObject().getComponent<IDamagable<DamageObject>>()) {
      target->Hit(*lastAttack);
      targetHit = true;
    }
  if (found.empty()) targetHit = false;
  if (lastAttackInput == INPUTACTION::WEAPONATTACK && targetHit && currentWeapon) currentWeapon->onHitSomething();
}

qv::Routine PlayerCombat::JumpKickInProgress() {
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("JumpKickActive", true);
  std::vector<qv::Handle<qv::GameObject>> alreadyHit;
  co_await qv::waitSeconds(0.1);
  while (state() == UNITSTATE::JUMPKICK && lastAttack) {
    for (qv::Collider* c : collidersInHitBox(currentDirection)) {
      qv::GameObject& target = c->gameObject();
      if (std::find(alreadyHit.begin(), alreadyHit.end(), &target) != alreadyHit.end()) continue;
      alreadyHit.emplace_back(target);
      if (auto* damagable = target.getComponent<IDamagable<DamageObject>>()) {
        damagable->Hit(*lastAttack);
        shakeMainCamera(engine(), 0.1f);
      }
    }
    co_await qv::nextFrame();
  }
}

// ---------------------------------------------------------------------------------------------
// Probes and small operations

bool PlayerCombat::IsGrounded() const {
  const auto* c = gameObject().getComponent<qv::CapsuleCollider>();
  const qv::Vec3 origin = transform().position() + (c ? c->center : qv::Vec3::zero());
  const float length = (c ? c->bounds().extents.y : 0.0f) + 0.1f;
  return qv::PhysicsWorld::of(engine())
      .raycast(origin, qv::Vec3::down(), length, qv::Layers::bit(EnvironmentLayer))
      .has_value();
}

bool PlayerCombat::isFacingTarget(const qv::GameObject* g) const {
  if (!g) return false;
  const float gx = g->transform().position().x, ox = transform().position().x;
  return (gx > ox && currentDirection == DIRECTION::Left) || (gx < ox && currentDirection == DIRECTION::Right);
}

bool PlayerCombat::NearbyEnemyDown() const {
  const qv::Vec3 own = transform().position();
  const qv::GameObject* nearest = nullptr;
  float best = GroundAttackDistance;
  for (const auto& enemy : EnemyManager::getActiveEnemies()) {
    const qv::GameObject* g = enemy.get();
    if (!g || !isFacingTarget(g)) continue;
    const float d = qv::distance(g->transform().position(), own);
    if (d < best) {  // the first found wins ties
      best = d;
      nearest = g;
    }
  }
  if (!nearest) return false;
  const auto* link = nearest->getComponent<EnemyUnitLink>();
  return link && link->linkEnemyState() == UNITSTATE::KNOCKDOWNGROUNDED;
}

void PlayerCombat::SetVelocity(qv::Vec3 velocity) {
  fixedVelocity = velocity;
  updateVelocity = true;
}

void PlayerCombat::TurnToDir(DIRECTION dir) {
  if (!isFacing(dir)) return;  // no facing yet: nothing to look along
  transform().setRotation(qv::Quat::lookRotation({0, 0, -toFloat(dir)}));
}

UNITSTATE PlayerCombat::state() const { return playerState ? playerState->currentState : UNITSTATE::IDLE; }

void PlayerCombat::setState(UNITSTATE s) {
  if (playerState) playerState->currentState = s;
}

bool PlayerCombat::listed(const std::vector<UNITSTATE>& states, UNITSTATE s) {
  return std::find(states.begin(), states.end(), s) != states.end();
}

float PlayerCombat::now() const { return static_cast<float>(engine().time().time()); }

void PlayerCombat::playAtChest(const std::string& sfx) const {
  GlobalAudioPlayer::PlaySFXAtPosition(sfx, transform().position() + qv::Vec3::up());
}

// ---------------------------------------------------------------------------------------------
// Items and weapons

void PlayerCombat::ItemInRange(qv::GameObject* item) { itemInRange = item; }

void PlayerCombat::ItemOutOfRange(qv::GameObject* item) {
  if (item && itemInRange.get() == item) itemInRange.reset();
}

void PlayerCombat::interactWithItem() {
  if (!itemInRange) return;
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("Pickup");
  setState(UNITSTATE::PICKUPITEM);
  SetVelocity(qv::Vec3::zero());
  invoke("Ready", 0.3);
  invoke("pickupItem", 0.2);
}

void PlayerCombat::pickupItem() {
  if (qv::GameObject* item = itemInRange.get()) item->sendMessage("OnPickup", qv::Arg(&gameObject()));
}

void PlayerCombat::equipWeapon(const Weapon& weapon) {
  // A hand copy of a weapon held before would otherwise stay in the hand for good.
  if (currentWeapon)
    if (qv::GameObject* old = currentWeapon->playerHandInstance.get()) engine().destroy(*old);
  currentWeapon = weapon;
  currentWeapon->damageObject.inflictor = &gameObject();
  currentWeapon->playerHandInstance.reset();
  if (!weapon.playerHandPrefab.empty())
    currentWeapon->playerHandInstance = engine().instantiate(weapon.playerHandPrefab, weaponBone.get());
}

void PlayerCombat::useCurrentWeapon() {
  Weapon& weapon = *currentWeapon;
  setState(UNITSTATE::USEWEAPON);
  TurnToDir(currentDirection);
  SetVelocity(qv::Vec3::zero());

  lastAttackInput = INPUTACTION::WEAPONATTACK;
  lastAttackTime = now();
  weapon.damageObject.inflictor = &gameObject();
  lastAttack = weapon.damageObject;
  lastAttackDirection = currentDirection;

  const DamageObject& d = weapon.damageObject;
  if (UnitAnimator* a = animator.get(); a && !d.animTrigger.empty()) a->SetAnimatorTrigger(d.animTrigger);
  if (!weapon.useSound.empty()) playAtChest(weapon.useSound);
  invoke("Ready", d.duration);

  if (weapon.degenerateType == DEGENERATETYPE::DEGENERATEONUSE) {
    weapon.useWeapon();
    if (weapon.timesToUse == 0) startRoutine(destroyCurrentWeapon(d.duration), "destroyCurrentWeapon");
  } else if (weapon.timesToUse == 1) {
    startRoutine(destroyCurrentWeapon(d.duration), "destroyCurrentWeapon");
  }
}

qv::Routine PlayerCombat::destroyCurrentWeapon(float delay) {
  co_await qv::waitSeconds(delay);
  if (!currentWeapon) co_return;
  if (currentWeapon->degenerateType == DEGENERATETYPE::DEGENERATEONUSE) playAtChest(currentWeapon->breakSound);
  // The broken weapon appears where the hand copy is, so it is shown before the copy goes.
  currentWeapon->BreakWeapon(engine());
  if (qv::GameObject* hand = currentWeapon->playerHandInstance.get()) engine().destroy(*hand);
  traceCombat(CombatEvent::WeaponBreak, gameObject());
  currentWeapon.reset();
}
