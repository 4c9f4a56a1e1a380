#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/animation.h"

namespace qv {

int animatorHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

std::string AnimationEvent::text() const {
  if (const auto* s = std::any_cast<std::string>(&argument)) return *s;
  return {};
}

namespace {

float ease(float u, Interpolation mode) {
  switch (mode) {
    case Interpolation::Step: return 0;
    case Interpolation::Linear: return u;
    case Interpolation::Smooth: return u * u * (3 - 2 * u);
  }
  return u;
}

Quat blend(const Quat& a, const Quat& b, float u) { return slerp(a, b, u); }
Vec3 blend(const Vec3& a, const Vec3& b, float u) { return lerp(a, b, u); }

template <class Key, class V>
bool sampleKeys(const std::vector<Key>& keys, Interpolation mode, float t, bool looping, V& out) {
  if (keys.empty()) return false;
  if (keys.size() == 1) {
    out = keys.front().value;
    return true;
  }
  t = looping ? t - std::floor(t) : clamp01(t);
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key* a;
  const Key* b;
  float span, into;
  if (next == keys.begin() || next == keys.end()) {
    if (!looping) {
      out = (next == keys.begin() ? keys.front() : keys.back()).value;
      return true;
    }
    // Between the last key and the first key of the next pass.
    a = &keys.back();
    b = &keys.front();
    span = b->time + 1 - a->time;
    into = next == keys.begin() ? t + 1 - a->time : t - a->time;
  } else {
    a = &*(next - 1);
    b = &*next;
    span = b->time - a->time;
    into = t - a->time;
  }
  float u = span > 1e-6f ? clamp01(into / span) : 1.0f;
  out = blend(a->value, b->value, ease(u, mode));
  return true;
}

}  // namespace

bool sampleRotation(const BoneTrack& track, float t, bool looping, Quat& out) {
  return sampleKeys(track.rotations, track.interpolation, t, looping, out);
}

bool samplePosition(const BoneTrack& track, float t, bool looping, Vec3& out) {
  return sampleKeys(track.positions, track.interpolation, t, looping, out);
}

bool sampleScale(const BoneTrack& track, float t, bool looping, Vec3& out) {
  return sampleKeys(track.scales, track.interpolation, t, looping, out);
}

const BoneTrack* AnimationClip::track(std::string_view bone) const {
  for (const auto& t : tracks)
    if (t.bone == bone) return &t;
  return nullptr;
}

std::optional<float> AnimationClip::eventTime(std::string_view function) const {
  for (const auto& e : events)
    if (e.function == function) return e.time;
  return std::nullopt;
}

Vec3 AnimationClip::rootMotionAt(float t) const {
  Vec3 out;
  sampleKeys(rootMotion, Interpolation::Linear, clamp01(t), false, out);
  return out;
}

Vec3 AnimationClip::rootMotionBetween(double from, double to, bool looping) const {
  if (rootMotion.empty()) return {};
  if (!looping)
    return rootMotionAt(static_cast<float>(std::clamp(to, 0.0, 1.0))) -
           rootMotionAt(static_cast<float>(std::clamp(from, 0.0, 1.0)));
  double passFrom = std::floor(from), passTo = std::floor(to);
  Vec3 perPass = rootMotionAt(1) - rootMotionAt(0);
  return rootMotionAt(static_cast<float>(to - passTo)) - rootMotionAt(static_cast<float>(from - passFrom)) +
         perPass * static_cast<float>(passTo - passFrom);
}

// ---------------------------------------------------------------------------------------------
// Controllers

bool AnimatorState::hasTag(std::string_view tag) const {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

int AnimatorController::findState(std::string_view n) const {
  auto it = stateIndex_.find(n);
  return it == stateIndex_.end() ? -1 : it->second;
}

int AnimatorController::findParameter(std::string_view n) const {
  auto it = parameterIndex_.find(n);
  return it == parameterIndex_.end() ? -1 : it->second;
}

const std::vector<int>& AnimatorController::transitionsFrom(int state) const {
  static const std::vector<int> none;
  return state >= 0 && static_cast<size_t>(state) < from_.size() ? from_[static_cast<size_t>(state)] : none;
}

void AnimatorController::finish() {
  stateIndex_.clear();
  parameterIndex_.clear();
  for (size_t i = 0; i < states.size(); ++i) {
    auto& s = states[i];
    s.shortNameHash = animatorHash(s.name);
    s.fullPathHash = animatorHash("Base Layer." + s.name);
    stateIndex_.emplace(s.name, static_cast<int>(i));
  }
  for (size_t i = 0; i < parameters.size(); ++i) parameterIndex_.emplace(parameters[i].name, static_cast<int>(i));
  any_.clear();
  from_.assign(states.size(), {});
  for (size_t i = 0; i < transitions.size(); ++i) {
    int from = transitions[i].from;
    if (from == AnimatorTransition::kAnyState)
      any_.push_back(static_cast<int>(i));
    else if (from >= 0 && static_cast<size_t>(from) < states.size())
      from_[static_cast<size_t>(from)].push_back(static_cast<int>(i));
  }
  if (defaultState < 0 || static_cast<size_t>(defaultState) >= states.size()) defaultState = 0;
}

bool StateInfo::isName(std::string_view n) const {
  if (n == name) return true;
  constexpr std::string_view prefix = "Base Layer.";
  return n.size() == prefix.size() + name.size() && n.substr(0, prefix.size()) == prefix &&
         n.substr(prefix.size()) == name;
}

}  // namespace qv
