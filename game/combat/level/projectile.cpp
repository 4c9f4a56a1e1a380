/*
 * Launches itself once at start, then deals its damage to enemies through trigger contacts.
 */
#include "game/combat/level/projectile.h"

#include "platform/physics.h"

void Projectile::start() {
  // Speed and direction are read only here, so both must be set before start; changing them later
  // does not alter the flight.
  if (auto* body = gameObject().getComponent<qv::Rigidbody>())
    body->setVelocity({speed * static_cast<float>(direction), 0, 0});
  if (auto* collider = gameObject().getComponent<qv::Collider>()) collider->isTrigger = true;
  if (!EffectOnSpawn.empty()) engine().instantiate(EffectOnSpawn, transform().position(), qv::Quat{});
}

void Projectile::onTriggerEnter(qv::Collider& other) {
  // Only enemies count: the thrower, props and the floor are passed through.
  qv::GameObject& target = other.gameObject();
  if (!target.compareTag("Enemy")) return;
  if (auto* victim = target.getComponent<IDamagable<DamageObject>>()) victim->Hit(damage);
  if (destroyOnHit) engine().destroy(gameObject());
}
