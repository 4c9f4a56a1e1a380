/*
 * Runs a fighter's setup, attacks, turning and return to idle. ATTACK faces the target and picks a
 * combo step or a single attack; startAttack stores it in lastAttack and schedules Ready after its
 * duration, and CheckForHit later reads lastAttack to find and hit victims. The state stays ATTACK
 * until Ready sets IDLE, which is what lets EnemyAI decide again. Velocity requests wait in
 * fixedVelocity for the physics step. Facing is a sign, 1 or -1, shared by rotation, hit box and
 * root motion.
 */
#include "game/combat/enemy/enemy_actions.h"

#include "game/combat/units/hit_volume_probe.h"

#include <algorithm>
#include <cmath>

#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/units/unit_animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"

namespace {

/// The way a unit facing `d` looks: world (0, 0, -d).
qv::Vec3 facingForward(DIRECTION d) { return {0, 0, -toFloat(d)}; }

}  // namespace

// invoke finds its method by this name, so the string must match the "Ready" used in every delayed
// call.
EnemyActions::EnemyActions() { bindMethod("Ready", [this] { Ready(); }); }

float EnemyActions::now() const { return static_cast<float>(engine().time().time()); }

// With gravity at -9.81 and a step of 0.02 s this gives about -0.196 per step.
float EnemyActions::gravityStep() const {
  return qv::PhysicsWorld::of(engine()).gravity().y * static_cast<float>(engine().time().fixedDeltaTime());
}

float EnemyActions::verticalVelocity() const { return rb ? rb->velocity().y : 0.0f; }

qv::Transform* EnemyActions::targetTransform() const { return target ? &target->transform() : nullptr; }

// Without an animator the request is dropped, so the fighting logic runs on regardless.
void EnemyActions::setTrigger(std::string_view name) {
  if (animator) animator->SetAnimatorTrigger(name);
}

void EnemyActions::setFloat(std::string_view name, float value) {
  if (animator) animator->SetAnimatorFloat(name, value);
}

// ---------------------------------------------------------------------------------------------
// Setup and hooks

void EnemyActions::OnStart() {
  if (pickARandomName) enemyName = GetRandomName();
  if (!target)
    if (qv::GameObject* player = engine().findWithTag("Player")) target = player;
  // Called for its side effect: it rebuilds activeEnemies, which setAgressive reads without
  // rebuilding. EnemyAI has already listed this unit by now.
  EnemyManager::getActiveEnemies();
  if (canDefendDuringAttack) defendableStates.push_back(UNITSTATE::ATTACK);
  HitLayerMask = qv::Layers::bit(qv::Layers::Player);
  if (canHitEnemies) HitLayerMask |= qv::Layers::bit(qv::Layers::Enemy);
  if (canHitDestroyableObjects) HitLayerMask |= qv::Layers::bit(qv::Layers::DestroyableObject);
}

void EnemyActions::SetRandomValues() {
  qv::Random& random = qv::Random::global();
  walkSpeed *= random.range(0.8f, 1.2f);
  walkBackwardSpeed *= random.range(0.8f, 1.2f);
  attackInterval *= random.range(0.7f, 1.5f);
  KnockdownTimeout *= random.range(0.7f, 1.5f);
  KnockdownUpForce *= random.range(0.8f, 1.2f);
  KnockbackForce *= random.range(0.7f, 1.5f);
}

void EnemyActions::OnFixedUpdate() {
  // Without a pending request the body keeps the velocity physics gave it, so falls and pushes are
  // not overwritten.
  if (!updateVelocity) return;
  if (rb) rb->setVelocity(fixedVelocity);
  updateVelocity = false;
}

void EnemyActions::OnLateUpdate() {
  // The animator moves the model by the clips' root motion; the unit takes the move over. The
  // model's frame faces -x, so the offset goes along −currentDirection, as the player's does.
  if (!animator) return;
  qv::Animator* clips = animator->animator.get();
  if (!clips || !clips->applyRootMotion) return;
  qv::Transform& model = animator->transform();
  const qv::Vec3 offset = model.localPosition;
  if (offset == qv::Vec3::zero()) return;
  // The offset must be cleared once taken over, or the same move would be added again next frame.
  model.localPosition = qv::Vec3::zero();
  transform().translate(offset * -toFloat(currentDirection));
}

// ---------------------------------------------------------------------------------------------
// Attacks

void EnemyActions::ATTACK() {
  const PlayerUnitLink* player = target ? target->getComponent<PlayerUnitLink>() : nullptr;
  // Leaves before the state and lastAttackTime change, so the decision step can try again next
  // frame.
  if (!AttackPlayerAirborne && player && player->linkJumpInProgress()) return;

  enemyState = UNITSTATE::ATTACK;
  Move(qv::Vec3::zero(), 0);
  LookAtTarget(targetTransform());
  // LookAtTarget picks the side but turns only by one frame's step; this completes the turn, so it
  // has to come second.
  TurnToDir(currentDirection);

  // No one is hit while down.
  if (player && (player->linkPlayerCurrentState() == UNITSTATE::KNOCKDOWN ||
                 player->linkPlayerCurrentState() == UNITSTATE::KNOCKDOWNGROUNDED)) {
    invoke("Ready", 0);
    return;
  }

  // Each call plays one step of a running combo, so the steps are spaced by the attack interval
  // like single attacks.
  if (isInCombo) {
    if (isPunchCombo)
      punchCombo();
    else if (isKickCombo)
      kickCombo();
    return;
  }

  // Each combo comes up one time in six, a single attack four times in six.
  int r = 0;
  do r = qv::Random::global().range(0, 6);
  while (r == lastRandomAttack);
  if (r == 5) {
    // A finished combo leaves its counter past the last step; without this reset the new one would
    // end at once.
    kickComboCounter = 0;
    isKickCombo = isInCombo = true;
    kickCombo();
    return;
  }
  if (r == 2) {
    punchComboCounter = 0;
    isInCombo = isPunchCombo = true;
    punchCombo();
    return;
  }
  singleAttack();
}

void EnemyActions::singleAttack() {
  const int count = static_cast<int>(AttackList.size());
  if (count == 0) {
    // Nothing to play: stand down rather than stay in ATTACK for good.
    invoke("Ready", 0);
    return;
  }
  // With a single entry the redraw below could never find a different index and would loop
  // forever, hence the count check.
  if (PickRandomAttack && count > 1) {
    const int previous = AttackCounter;
    do AttackCounter = qv::Random::global().range(0, count);
    while (AttackCounter == previous);
  }
  // AttackCounter is a public field and the list may have shrunk, so it is checked before
  // indexing.
  if (AttackCounter < 0 || AttackCounter >= count) AttackCounter = 0;
  startAttack(AttackList[static_cast<size_t>(AttackCounter)]);
  // In list order the counter already points at the next attack: with three entries it runs 0, 1,
  // 2, 0.
  if (!PickRandomAttack) AttackCounter = (AttackCounter + 1) % count;
}

void EnemyActions::punchCombo() { comboStep(punchComboList, punchComboCounter, isPunchCombo); }
void EnemyActions::kickCombo() { comboStep(kickComboList, kickComboCounter, isKickCombo); }

// With three steps, three calls play entries 0 to 2 and the fourth ends the combo. That closing
// call leaves lastAttackTime alone, so a new attack need not wait another interval. An empty list
// ends on the first call.
void EnemyActions::comboStep(std::vector<DamageObject>& list, int& counter, bool& comboFlag) {
  if (counter >= 0 && counter < static_cast<int>(list.size())) {
    startAttack(list[static_cast<size_t>(counter)]);
    ++counter;
    return;
  }
  // The step after the last one plays nothing and ends the combo.
  isInCombo = false;
  comboFlag = false;
  invoke("Ready", 0);
}

void EnemyActions::startAttack(DamageObject& e) {
  setTrigger(e.animTrigger);
  lastAttackTime = now();
  // Set before the copy, so that lastAttack carries the attacker its victims look up. The list
  // entry keeps it too.
  e.inflictor = &gameObject();
  lastAttack = e;
  invoke("Ready", e.duration);
}

void EnemyActions::CheckForHit() {
  if (!lastAttack) return;
  const DamageObject a = *lastAttack;  // the victims' reactions must not see it change
  // The box sits in front of the unit: a collDistance of 1 with Right (-1) moves its centre by 1
  // towards -x.
  const qv::Vec3 centre = transform().position() + qv::Vec3::up() * a.collHeight +
                          qv::Vec3::right() * (a.collDistance * toFloat(currentDirection));
  const qv::Vec3 half{a.CollSize / 2, a.CollSize / 2, hitZRange / 2};
  HitVolumeProbe::onCheck.raise(HitVolumeCheck{&gameObject(), centre, half});
  const auto found = qv::PhysicsWorld::of(engine()).overlapBox(centre, half, qv::Quat::identity(), HitLayerMask);
  for (qv::Collider* c : found) {
    auto* victim = c->gameObject().getComponent<IDamagable<DamageObject>>();
    // The interface and the component are different bases of one object, so the cast is needed to
    // compare them. It keeps a unit whose mask includes enemies from hitting itself.
    if (!victim || dynamic_cast<qv::Component*>(victim) == this) continue;
    victim->Hit(a);
  }
}

// ---------------------------------------------------------------------------------------------
// Facing and going idle

void EnemyActions::TurnToDir(DIRECTION dir) {
  transform().setRotation(qv::Quat::lookRotation(facingForward(dir)));
}

void EnemyActions::LookAtTarget(const qv::Transform* t) {
  if (!t) return;
  // Right is the side of smaller x; a target at the same x counts as Left.
  currentDirection = t->position().x < transform().position().x ? DIRECTION::Right : DIRECTION::Left;
  if (animator) animator->currentDirection = currentDirection;

  const qv::Quat from = transform().rotation();
  const qv::Quat to = qv::Quat::lookRotation(facingForward(currentDirection));
  // Rounding can push the dot product just past 1, where acos would give NaN.
  const float cosine = std::clamp(qv::dot(transform().forward().normalized(), facingForward(currentDirection)), -1.0f, 1.0f);
  const float angle = std::acos(cosine);
  const float step = rotationSpeed * static_cast<float>(engine().time().deltaTime());
  // Turns by at most one step: 0.3 of a 3.0 radian turn is a slerp by 0.1. When the rest fits in
  // the step it lands exactly on the goal, which also avoids dividing by a zero angle.
  transform().setRotation(angle <= step || angle <= 0 ? to : qv::slerp(from, to, step / angle));
}

void EnemyActions::Ready() {
  enemyState = UNITSTATE::IDLE;
  setTrigger("Idle");
  setFloat("MovementSpeed", 0);
  Move(qv::Vec3::zero(), 0);
}

// ---------------------------------------------------------------------------------------------
// Going, and names

void EnemyActions::DestroyUnit() {
  // Only announces; the registry and the object itself are left as they are.
  if (!OnUnitDestroy.empty()) OnUnitDestroy.raise(&gameObject());
}

std::string EnemyActions::GetRandomName() {
  if (!enemyNamesList) {
    qv::logDebug(
        "no list of names was found, please create 'EnemyNames.txt' that contains a list of enemy names and put it "
        "in the 'Resources' folder.");
    return {};
  }
  // Every line feed and carriage return splits; the empty pieces between them stay.
  std::vector<std::string> names(1);
  // "Ann\r\nBob" gives "Ann", an empty piece and "Bob".
  for (char ch : *enemyNamesList) {
    if (ch == '\n' || ch == '\r')
      names.emplace_back();
    else
      names.back() += ch;
  }
  std::string name;
  // Empty pieces are redrawn. The limit of 100 lets a list of nothing but line breaks end with an
  // empty name.
  for (int draw = 0; draw < 100 && name.empty(); ++draw)
    name = names[static_cast<size_t>(qv::Random::global().range(0, static_cast<int>(names.size())))];
  return name;
}
