#include "game/combat/units/combat_bot.h"

#include <cmath>

#include "game/combat/enemy/enemy_manager.h"
#include "game/combat/level/area_collider_trigger.h"
#include "game/combat/level/health_pickup.h"
#include "game/combat/level/weapon_pickup.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_links.h"
#include "platform/random.h"

namespace {

using Control = TouchControlsDriver::Control;

bool windingUp(UNITSTATE s) { return s == UNITSTATE::ATTACK || s == UNITSTATE::PUNCH || s == UNITSTATE::KICK; }

bool busy(UNITSTATE s) {
  switch (s) {
    case UNITSTATE::HIT:
    case UNITSTATE::KNOCKDOWN:
    case UNITSTATE::KNOCKDOWNGROUNDED:
    case UNITSTATE::STANDUP:
    case UNITSTATE::DEATH:
    case UNITSTATE::PICKUPITEM:
    case UNITSTATE::USEWEAPON: return true;
    default: return false;
  }
}

/// The stick pushed towards a world offset: screen-right is world -x, screen-up is world -z.
qv::Vec2 stickTowards(float dx, float dz, float depthTolerance) {
  qv::Vec2 want;
  if (std::fabs(dx) > 0.05f) want.x = dx > 0 ? -1.0f : 1.0f;
  if (std::fabs(dz) > depthTolerance) want.y = dz > 0 ? -1.0f : 1.0f;
  return want;
}

/// The bot's own generator. A player's choices take nothing from the game's generator, so the
/// game draws the same numbers with the bot as without it, and a recording of the bot's presses
/// replays without the bot. Seeded from the game's seed at the first choice of a process.
struct BotRandom {
  bool seeded = false;
  qv::Random random{1};
};
qv::ProcessValue<BotRandom> gBotRandom;

qv::Random& botRandom() {
  BotRandom& r = gBotRandom.get();
  if (!r.seeded) {
    r.random.setSeed(qv::Random::global().seed() ^ 0xB07B07B07ull);
    r.seeded = true;
  }
  return r.random;
}

}  // namespace

void CombatBot::onEnable() {
  pump_.bot = this;
  engine().addSystem(pump_, qv::SystemPriority::Game);
}

void CombatBot::onDisable() {
  engine().removeSystem(pump_);
  finger_.releaseAll();
  for (bool& t : tapped_) t = false;
}

void CombatBot::tap(Control control) {
  finger_.driveButton(control, true);
  tapped_[control] = true;
  sincePress_ = 0;
}

void CombatBot::releaseTaps() {
  // A tap is down for one frame.
  for (int c = 0; c < TouchControlsDriver::ControlCount; ++c)
    if (tapped_[c]) {
      finger_.driveButton(static_cast<Control>(c), false);
      tapped_[c] = false;
    }
}

qv::GameObject* CombatBot::findOpponent() const {
  qv::GameObject* best = nullptr;
  float bestDistance = 0;
  const qv::Vec3 me = transform().position();
  auto consider = [&](qv::GameObject* g) {
    if (!g || !g->activeInHierarchy()) return;
    if (const auto* enemy = g->getComponent<EnemyUnitLink>(); enemy && enemy->linkEnemyState() == UNITSTATE::DEATH) return;
    // A felled enemy reads IDLE again a frame after its death; its hit points tell.
    if (const auto* health = g->getComponent<HealthSystem>(); health && health->isDead()) return;
    const float d = (g->transform().position() - me).length();
    if (!best || d < bestDistance) {
      best = g;
      bestDistance = d;
    }
  };
  for (const auto& enemy : EnemyManager::getActiveEnemies()) consider(enemy.get());
  if (!best) consider(engine().findWithTag("Enemy"));
  return best;
}

qv::GameObject* CombatBot::findPickup() {
  // A look twice a second; the handle keeps the choice in between. Weapons are always worth a
  // detour, health only when hurt.
  if (--pickupScan_ <= 0) {
    pickupScan_ = 30;
    pickup_.reset();
    const qv::Vec3 me = transform().position();
    float best = 6.0f;
    auto consider = [&](qv::Component* pickup) {
      const float d = (pickup->transform().position() - me).length();
      if (d < best) {
        best = d;
        pickup_ = &pickup->gameObject();
      }
    };
    const HealthSystem* health = gameObject().getComponent<HealthSystem>();
    if (health && health->percentage() < lowHealth)
      for (HealthPickup* p : engine().findObjectsOfType<HealthPickup>()) consider(p);
    for (WeaponPickup* p : engine().findObjectsOfType<WeaponPickup>()) consider(p);
  }
  return pickup_.get();
}

bool CombatBot::facing(const qv::GameObject& target) const {
  // Facing d looks along world (0, 0, -d).
  const float fz = transform().forward().z;
  const int d = fz < 0 ? 1 : -1;
  const float dx = target.transform().position().x - transform().position().x;
  return (dx > 0 && d == 1) || (dx < 0 && d == -1);
}

void CombatBot::walkOn() {
  // Nobody to fight: in a level of waves, on into the area that was opened, fetching what lies
  // near on the way; elsewhere, wait.
  const AreaColliderTrigger* way = engine().findObjectOfType<AreaColliderTrigger>();
  if (!way) {
    finger_.releaseAll();
    plan_ = Plan::Idle;
    return;
  }
  const qv::Vec3 me = transform().position();
  qv::Vec3 goal = way->transform().position();
  goal.z = 0;
  if (qv::GameObject* item = findPickup(); item && std::fabs(item->transform().position().x - me.x) < 3.0f)
    goal = item->transform().position();
  plan_ = Plan::Advance;
  const float px = goal.x - me.x, pz = goal.z - me.z;
  if (std::fabs(px) < 0.5f && std::fabs(pz) < 0.5f && sincePress_ > pressInterval) {
    finger_.driveStick({});
    tap(Control::Punch);  // picks up what lies in reach
    return;
  }
  finger_.driveStick(stickTowards(px, pz, 0.2f));
}

void CombatBot::think() {
  releaseTaps();
  ++sincePress_;
  const PlayerUnitLink* self = gameObject().getComponent<PlayerUnitLink>();
  qv::GameObject* opponent = findOpponent();
  if (!self || self->linkPlayerCurrentState() == UNITSTATE::DEATH) {
    finger_.releaseAll();
    plan_ = Plan::Idle;
    return;
  }
  if (!finger_.hasControls()) finger_.findControls(engine());
  if (!opponent) {
    walkOn();
    return;
  }
  qv::Random& random = botRandom();
  const UNITSTATE mine = self->linkPlayerCurrentState();
  const EnemyUnitLink* theirs = opponent->getComponent<EnemyUnitLink>();
  const UNITSTATE their = theirs ? theirs->linkEnemyState() : UNITSTATE::IDLE;
  const qv::Vec3 me = transform().position();
  const qv::Vec3 them = opponent->transform().position();
  const float dx = them.x - me.x, dz = them.z - me.z;
  // A fighter that cannot close the last of the depth (held by a wall or the view's edge)
  // strikes from where it stands: its blows reach that far in depth.
  const bool stood = (me - lastPosition_).length() < 0.002f;
  stuckFrames_ = plan_ == Plan::Approach && stood ? stuckFrames_ + 1 : 0;
  lastPosition_ = me;
  const float depthReach = stuckFrames_ > kStuckFrames ? stuckDepthReach : depthTolerance;
  const bool inReach = std::fabs(dx) < attackRange && std::fabs(dz) < depthReach;

  // Block an attack that starts within reach, now and then.
  const bool winding = windingUp(their);
  if (winding && !wasWindingUp_ && std::fabs(dx) < attackRange + 0.4f && random.value() < blockChance) {
    plan_ = Plan::Block;
    planFrames_ = 28;
  }
  wasWindingUp_ = winding;
  if (busy(mine)) {
    finger_.driveStick({});
    finger_.driveButton(Control::Defend, false);
    return;
  }

  if (plan_ == Plan::Block) {
    finger_.driveStick({});
    finger_.driveButton(Control::Defend, --planFrames_ > 0);
    if (planFrames_ <= 0) plan_ = Plan::Idle;
    return;
  }
  finger_.driveButton(Control::Defend, false);

  if (plan_ == Plan::JumpKick) {
    // Jump towards the opponent, kick on the way down.
    finger_.driveStick(stickTowards(dx, 0, depthTolerance));
    if (--planFrames_ == 10) tap(Control::Kick);
    if (planFrames_ <= 0) plan_ = Plan::Idle;
    return;
  }

  // Fetch a pickup while the opponent is not close.
  if (std::fabs(dx) > 2.5f) {
    if (qv::GameObject* item = findPickup()) {
      const qv::Vec3 at = item->transform().position();
      const float px = at.x - me.x, pz = at.z - me.z;
      plan_ = Plan::Fetch;
      if (std::fabs(px) < 0.5f && std::fabs(pz) < 0.5f) {
        finger_.driveStick({});
        if (sincePress_ > pressInterval) tap(Control::Punch);  // picks up what lies in reach
      } else {
        finger_.driveStick(stickTowards(px, pz, 0.2f));
      }
      return;
    }
  }

  if (!inReach) {
    plan_ = Plan::Approach;
    const float distance = std::fabs(dx);
    if (distance > 1.6f && distance < 2.8f && std::fabs(dz) < depthTolerance &&
        random.value() < jumpKickRate / 60.0f && mine != UNITSTATE::JUMPING) {
      plan_ = Plan::JumpKick;
      planFrames_ = 40;
      tap(Control::Jump);
    }
    finger_.driveStick(stickTowards(dx, dz, depthTolerance));
    return;
  }

  // Within reach: face the opponent, then strike.
  plan_ = Plan::Strike;
  if (!facing(*opponent)) {
    finger_.driveStick(stickTowards(dx, 0, depthTolerance));
    return;
  }
  finger_.driveStick({});
  if (sincePress_ < pressInterval) return;
  if (their == UNITSTATE::KNOCKDOWNGROUNDED) {
    tap(random.value() < 0.5f ? Control::Punch : Control::Kick);  // a ground attack
    return;
  }
  if (restFrames_ > 0) {
    --restFrames_;
    return;
  }
  if (burstLeft_ <= 0) {
    // A new burst: a chain of punches or of kicks.
    burstLeft_ = random.range(burstMin, burstMax + 1);
    usePunches_ = random.value() < 0.6f;
  }
  tap(usePunches_ ? Control::Punch : Control::Kick);
  if (--burstLeft_ <= 0) restFrames_ = random.range(restMin, restMax + 1);
}
