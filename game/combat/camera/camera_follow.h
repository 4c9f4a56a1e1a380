// Keeps the game camera trained on one target, normally the player's fighter: a snap when the
// scene starts, then a glide per axis towards a fixed offset, the horizontal position kept
// between two limits (or a limit from the current wave's area), and a fixed rotation.
//
// The camera looks along world -z, so world +x is on the left of the screen: MinLeft bounds x
// from above and MaxRight from below.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace qv {
class BoxCollider;
}

class CameraFollow : public qv::Component {
 public:
  /// What the camera follows; when empty at start, the object tagged "Player".
  qv::Handle<qv::Transform> target;
  /// The z offset from the target when following depth; otherwise the camera's fixed world z.
  float distanceToTarget = 5;
  /// The camera's y is the target's y minus this.
  float heightOffset = 5;
  /// Tilt of the fixed rotation: the view is pitched up by 2·atan(viewAngle / 180).
  float viewAngle = 10;
  /// Added to the followed position; the camera settles at target + offset.
  qv::Vec3 AdditionalOffset;
  bool FollowZAxis = false;
  /// Follow rates per second, per axis.
  float DampX = 3;
  float DampY = 3;
  float DampZ = 3;
  /// Upper bound of the camera's x.
  float MinLeft = 0;
  /// Lower bound of the camera's x.
  float MaxRight = 0;
  /// Take the lower x bound from CurrentAreaCollider; cleared whenever there is none.
  bool UseWaveAreaCollider = false;
  /// The current wave's area.
  qv::Handle<qv::BoxCollider> CurrentAreaCollider;
  /// Added to the area collider's x to form the lower bound.
  float AreaColliderViewOffset = 0;

  /// Follows the object tagged "Player" when there is one; otherwise the target stays as it was.
  void SetPlayerAsTarget();

  /// The camera's fixed rotation for a view angle: a half turn about (0, 180, viewAngle).
  static qv::Quat viewRotation(float viewAngle);

  std::string typeName() const override { return "CameraFollow"; }

 protected:
  void start() override;
  void update() override;

 private:
  /// The offset added last frame: each frame glides on from the position without it.
  qv::Vec3 appliedOffset_;
};
