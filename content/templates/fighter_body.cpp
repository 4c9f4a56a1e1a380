#include "content/templates/fighter_body.h"

#include "platform/physics.h"

namespace qv::content {

void addFighterBody(GameObject& root) {
  auto& body = root.addComponent<Rigidbody>();
  body.mass = 70;
  body.freezeRotation = true;  // the movement turns the fighter, never a collision
  auto& capsule = root.addComponent<CapsuleCollider>();
  capsule.radius = 0.3f;
  capsule.height = 1.8f;
  capsule.center = {0, 0.9f, 0};
}

}  // namespace qv::content
