#include "game/combat/level/breakable_object.h"

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/units/combat_trace.h"
#include "platform/physics.h"
#include "platform/random.h"

void BreakableObject::start() { gameObject().setLayer(qv::Layers::DestroyableObject); }

void BreakableObject::Hit(const DamageObject& d) {
  // One blow may reach the prop through several of its colliders: once gone, it takes no more.
  if (destroyed()) return;
  GlobalAudioPlayer::PlaySFXAtPosition(hitSFX, transform().position());
  showBroken(d);
  dropItem();
  if (!destroyOnHit) return;
  traceCombat(CombatEvent::PropBreak, gameObject(), d.inflictor.get());
  engine().destroy(gameObject());
}

void BreakableObject::showBroken(const DamageObject& d) {
  if (destroyedGO.empty()) return;
  qv::GameObject* broken = engine().instantiate(destroyedGO, transform().position(), transform().rotation());
  if (!broken || !orientToImpactDir) return;
  const qv::GameObject* inflictor = d.inflictor.get();
  if (!inflictor) return;
  const float side = inflictor->transform().position().x - transform().position().x;
  // Straight above or below the prop the blow has no side: the copy keeps its turn.
  if (side == 0) return;
  broken->transform().setRotation(qv::Quat::lookRotation(qv::Vec3::forward() * (side > 0 ? 1.0f : -1.0f)));
}

void BreakableObject::dropItem() {
  if (spawnItem.empty()) return;
  const int roll = qv::Random::global().range(0, 100);
  if (static_cast<float>(roll) >= spawnChance) return;
  qv::GameObject* item = engine().instantiate(spawnItem, transform().position(), qv::Quat{});
  if (!item) return;
  if (auto* body = item->getComponent<qv::Rigidbody>()) body->setVelocity(qv::Vec3::up() * kDropSpeed);
}
