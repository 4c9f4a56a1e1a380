#include <algorithm>

#include "platform/animation.h"

namespace qv {

AnimationSystem& AnimationSystem::of(Engine& engine) {
  if (auto system = engine.resources().find<AnimationSystem>("AnimationSystem")) return *system;
  auto system = std::make_shared<AnimationSystem>(engine);
  engine.resources().add("AnimationSystem", system);
  return *system;
}

void AnimationSystem::animate(Engine& engine, double dt) {
  auto self = shared_from_this();  // an event may let go of the last animator and its share
  walking_ = true;
  // By index, with the count taken first: an animator enabled by an event joins next frame.
  const size_t count = animators_.size();
  for (size_t i = 0; i < count && i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (!a || !a->isActiveAndEnabled()) continue;
    a->advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? engine.time().unscaledDeltaTime() : dt);
  }
  walking_ = false;
  if (holes_) {
    std::erase(animators_, nullptr);
    holes_ = false;
  }
  leaveEngineIfIdle();
}

size_t AnimationSystem::animatorCount() const {
  return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

std::shared_ptr<AnimationSystem> AnimationSystem::add(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
  if (!inEngine_) {
    engine_->addSystem(*this, SystemPriority::Animation);
    inEngine_ = true;
  }
  return shared_from_this();
}

void AnimationSystem::remove(Animator& animator, bool leaveIfIdle) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  if (walking_) {
    *it = nullptr;  // the walk is by index; the hole closes when it ends
    holes_ = true;
  } else {
    animators_.erase(it);
    if (leaveIfIdle) leaveEngineIfIdle();
  }
}

void AnimationSystem::leaveEngineIfIdle() {
  // The last animator leaves while its engine still stands (at the latest when the engine
  // tears its objects down), so the engine never keeps a system that is gone.
  if (inEngine_ && animatorCount() == 0) {
    engine_->removeSystem(*this);
    inEngine_ = false;
  }
}

}  // namespace qv
