// A flat shadow under a unit: kept on the ground below a bone, larger the higher the bone is,
// turned to the ground's slope.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"

class SimpleBlobShadow : public qv::Component {
 public:
  qv::Handle<qv::Transform> FollowBone;
  float BlobShadowSize = 1.0f;
  float DistanceScale = 2.0f;
  float Yoffset = 0;
  std::uint32_t GroundLayerMask = qv::Layers::bit(qv::Layers::Environment) | qv::Layers::bit(qv::Layers::Default);
  bool followTerrainRotation = true;
  float rayDist = 10.0f;

  std::string typeName() const override { return "SimpleBlobShadow"; }

 protected:
  void start() override;
  void update() override;

 private:
  qv::Handle<qv::Component> mesh_;  // the shadow's MeshRenderer
};
