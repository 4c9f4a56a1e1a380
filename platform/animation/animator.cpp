#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/animation.h"

namespace qv {
namespace {

// A frame runs through at most this many exit points (a ring of zero-length states ends here).
constexpr int kMaxSegments = 16;
// A long frame over a very short looping clip fires at most this many passes of its events.
constexpr double kMaxEventPasses = 10000;

enum NotifyKind { kEnter, kUpdate, kExit };

/// "Kai/Model": the object's name under those of its parents, which tells one fighter's model
/// from another's.
std::string pathOf(const GameObject& object) {
  std::string path = object.name();
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

bool isBoolLike(AnimatorParameterType t) {
  return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

}  // namespace

Animator::~Animator() {
  // Normally gone already (onDisable); here the engine itself may be half torn down.
  if (system_) system_->remove(*this, false);
}

void Animator::leaveSystem() {
  if (!system_) return;
  auto system = std::move(system_);
  system->remove(*this);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Animator::onEnable() {
  if (wasDisabled_ && !keepStateOnDisable) restart();
  wasDisabled_ = false;
  system_ = AnimationSystem::of(engine()).add(*this);
  // The bind pose is taken now, before anything else moves the bones this frame (a panel that
  // shows by activation shrinks itself to nothing until the frame ends).
  if (controller_ && !bound_) bind();
}

void Animator::start() {
  startRan_ = true;
  reportUnreceivedEvents();
}

void Animator::onDisable() {
  leaveSystem();
  wasDisabled_ = true;
}

void Animator::onDestroy() { leaveSystem(); }

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  pending_.reset();
  warned_.clear();
  bound_ = false;
  restart();
  if (controller_ && isActiveAndEnabled()) bind();
  if (startRan_) reportUnreceivedEvents();
}

bool Animator::setController(std::string_view resourceName) {
  auto c = engine().resources().find<AnimatorController>(resourceName);
  if (!c) {
    logWarning("No animator controller named '" + std::string(resourceName) + "' for " + gameObject().name());
    return false;
  }
  setController(std::shared_ptr<const AnimatorController>(std::move(c)));
  return true;
}

bool Animator::isInitialized() const { return controller_ && isActiveAndEnabled(); }

void Animator::restart() {
  values_.clear();
  state_ = -1;
  time_ = 0;
  fresh_ = true;
  entered_ = false;
  fadeDuration_ = fadeElapsed_ = 0;
  if (!controller_ || controller_->states.empty()) return;
  for (const auto& p : controller_->parameters) {
    Value v;
    if (p.type == AnimatorParameterType::Bool) v.held = p.defaultBool;
    if (p.type == AnimatorParameterType::Float) v.number = p.defaultFloat;
    if (p.type == AnimatorParameterType::Int) v.number = static_cast<float>(p.defaultInt);
    values_.push_back(v);
  }
  state_ = controller_->defaultState;
}

// ---------------------------------------------------------------------------------------------
// Event receivers

std::vector<UnreceivedEvent> unreceivedEvents(const AnimatorController& controller, const GameObject& receiver) {
  // As GameObject::sendMessage delivers: to every component of the object that is not destroyed,
  // enabled or not.
  auto received = [&](const std::string& function) {
    for (const auto& c : receiver.components())
      if (!c->destroyed() && c->hasMethod(function)) return true;
    return false;
  };
  std::vector<UnreceivedEvent> out;
  for (const auto& state : controller.states) {
    if (!state.clip) continue;
    for (const auto& e : state.clip->events) {
      UnreceivedEvent u{state.clip->name, e.function};
      if (std::find(out.begin(), out.end(), u) == out.end() && !received(e.function)) out.push_back(std::move(u));
    }
  }
  return out;
}

void Animator::reportUnreceivedEvents() {
  if (!controller_) return;
  for (auto& u : unreceivedEvents(*controller_, gameObject())) {
    if (std::find(reported_.begin(), reported_.end(), u) != reported_.end()) continue;
    logError("Animation event " + u.function + " of clip " + u.clip + " has no receiver on " + pathOf(gameObject()));
    reported_.push_back(std::move(u));
  }
}

// ---------------------------------------------------------------------------------------------
// Parameters

int Animator::parameterIndex(std::string_view name, const char* use) const {
  int i = controller_ && state_ >= 0 ? controller_->findParameter(name) : -1;
  if (i >= 0) return i;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    std::string owner = gameObject().name();
    if (!controller_)
      logWarning("Animator on " + owner + " has no controller; " + use + " '" + std::string(name) + "' ignored");
    else
      logWarning("Parameter '" + std::string(name) + "' does not exist on the animator of " + owner);
  }
  return -1;
}

void Animator::setTrigger(std::string_view name) {
  int i = parameterIndex(name, "setTrigger");
  if (i < 0) return;
  if (isBoolLike(controller_->parameters[static_cast<size_t>(i)].type))
    values_[static_cast<size_t>(i)].fired = true;
  else
    logWarning("Parameter '" + std::string(name) + "' is a number, not a trigger");
}

void Animator::resetTrigger(std::string_view name) {
  int i = parameterIndex(name, "resetTrigger");
  if (i >= 0) values_[static_cast<size_t>(i)].fired = false;
}

void Animator::setBool(std::string_view name, bool value) {
  int i = parameterIndex(name, "setBool");
  if (i < 0) return;
  auto type = controller_->parameters[static_cast<size_t>(i)].type;
  auto& v = values_[static_cast<size_t>(i)];
  if (type == AnimatorParameterType::Bool)
    v.held = value;
  else if (type == AnimatorParameterType::Trigger)
    v.fired = value;
  else
    logWarning("Parameter '" + std::string(name) + "' is a number, not a bool");
}

bool Animator::getBool(std::string_view name) const {
  int i = parameterIndex(name, "getBool");
  if (i < 0) return false;
  const auto& v = values_[static_cast<size_t>(i)];
  auto type = controller_->parameters[static_cast<size_t>(i)].type;
  if (type == AnimatorParameterType::Bool) return v.held || v.fired;
  if (type == AnimatorParameterType::Trigger) return v.fired;
  return v.number != 0;
}

void Animator::setFloat(std::string_view name, float value) {
  int i = parameterIndex(name, "setFloat");
  if (i < 0) return;
  auto type = controller_->parameters[static_cast<size_t>(i)].type;
  if (type == AnimatorParameterType::Float)
    values_[static_cast<size_t>(i)].number = value;
  else if (type == AnimatorParameterType::Int)
    values_[static_cast<size_t>(i)].number = std::round(value);
  else
    logWarning("Parameter '" + std::string(name) + "' is not a number");
}

float Animator::getFloat(std::string_view name) const {
  int i = parameterIndex(name, "getFloat");
  return i < 0 ? 0.0f : values_[static_cast<size_t>(i)].number;
}

void Animator::setInt(std::string_view name, int value) {
  int i = parameterIndex(name, "setInt");
  if (i < 0) return;
  if (isBoolLike(controller_->parameters[static_cast<size_t>(i)].type))
    logWarning("Parameter '" + std::string(name) + "' is not a number");
  else
    values_[static_cast<size_t>(i)].number = static_cast<float>(value);
}

int Animator::getInt(std::string_view name) const {
  int i = parameterIndex(name, "getInt");
  return i < 0 ? 0 : static_cast<int>(values_[static_cast<size_t>(i)].number);
}

bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->findParameter(name) >= 0;
}

// ---------------------------------------------------------------------------------------------
// States and behaviours

void Animator::play(std::string_view state, float normalizedTime) { crossFade(state, 0, normalizedTime); }

void Animator::crossFade(std::string_view state, float seconds, float normalizedTime) {
  int s = controller_ ? controller_->findState(state) : -1;
  if (s < 0) {
    logWarning("Animator on " + gameObject().name() + " has no state '" + std::string(state) + "'");
    return;
  }
  pending_ = PendingPlay{s, normalizedTime, std::max(0.0f, seconds)};
}

StateInfo Animator::infoOf(int state) const {
  StateInfo info;
  if (!controller_ || state < 0) return info;
  const auto& s = controller_->states[static_cast<size_t>(state)];
  info.name = s.name;
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.shortNameHash;
  info.normalizedTime = state == state_ ? static_cast<float>(time_) : 0.0f;
  info.length = s.length();
  info.speed = s.speed;
  if (s.speedParameter >= 0) info.speed *= values_[static_cast<size_t>(s.speedParameter)].number;
  info.loop = s.loop;
  return info;
}

StateInfo Animator::currentState() const { return infoOf(state_); }

bool Animator::addStateBehaviour(std::string_view state, std::shared_ptr<StateBehaviour> behaviour) {
  if (!behaviour) return false;
  if (!controller_ || controller_->findState(state) < 0) {
    logWarning("Animator on " + gameObject().name() + " has no state '" + std::string(state) +
               "' for a state behaviour");
    return false;
  }
  behaviours_.push_back({std::string(state), std::move(behaviour)});
  return true;
}

void Animator::notify(int state, int kind) {
  if (behaviours_.empty() || state < 0) return;
  const std::string& name = controller_->states[static_cast<size_t>(state)].name;
  std::vector<std::shared_ptr<StateBehaviour>> targets;  // a callback may attach more
  for (const auto& b : behaviours_)
    if (b.state == name) targets.push_back(b.behaviour);
  if (targets.empty()) return;
  StateInfo info = infoOf(state);
  for (auto& b : targets) {
    if (kind == kEnter) b->onStateEnter(*this, info);
    if (kind == kUpdate) b->onStateUpdate(*this, info);
    if (kind == kExit) b->onStateExit(*this, info);
  }
}

// ---------------------------------------------------------------------------------------------
// Transitions

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const Value& v = values_[static_cast<size_t>(c.parameter)];
    auto type = controller_->parameters[static_cast<size_t>(c.parameter)].type;
    bool on = type == AnimatorParameterType::Bool      ? (v.held || v.fired)
              : type == AnimatorParameterType::Trigger ? v.fired
                                                       : v.number != 0;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = on; break;
      case ConditionMode::IfNot: ok = !on; break;
      case ConditionMode::Triggered: ok = v.fired; break;
      case ConditionMode::Greater: ok = v.number > c.threshold; break;
      case ConditionMode::Less: ok = v.number < c.threshold; break;
      case ConditionMode::Equals: ok = v.number == c.threshold; break;
      case ConditionMode::NotEqual: ok = v.number != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::exitReached(const AnimatorTransition& t) const {
  return !t.hasExitTime || time_ >= static_cast<double>(t.exitTime) - 1e-6;
}

void Animator::spendTriggers(const AnimatorTransition& t) {
  for (const auto& c : t.conditions)
    if (c.mode == ConditionMode::If || c.mode == ConditionMode::Triggered)
      values_[static_cast<size_t>(c.parameter)].fired = false;
}

bool Animator::checkTransitions() {
  if (pending_) {
    PendingPlay p = *pending_;
    pending_.reset();
    switchTo(p.state, p.time, p.fade);
    return true;
  }
  const AnimatorController& c = *controller_;
  auto tryList = [&](const std::vector<int>& list) {
    for (int index : list) {
      const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
      if (!conditionsHold(t) || !exitReached(t)) continue;
      spendTriggers(t);
      if (t.to == state_ && !t.canTransitionToSelf) continue;
      switchTo(t.to, t.offset, t.duration);
      return true;
    }
    return false;
  };
  if (!c.states[static_cast<size_t>(state_)].final && tryList(c.anyStateTransitions())) return true;
  return tryList(c.transitionsFrom(state_));
}

void Animator::switchTo(int state, float normalizedTime, float fade) {
  const AnimatorController* c = controller_.get();
  if (entered_) notify(state_, kExit);
  if (!stillHere(c)) return;
  for (auto& s : slots_) {
    s.fromRotation = s.rotation;
    s.fromPosition = s.position;
    s.fromScale = s.scale;
  }
  state_ = state;
  time_ = normalizedTime;
  fresh_ = true;
  entered_ = true;
  fadeDuration_ = fade;
  fadeElapsed_ = 0;
  notify(state_, kEnter);
}

// ---------------------------------------------------------------------------------------------
// Playback

bool Animator::stillHere(const AnimatorController* c) const {
  return controller_.get() == c && state_ >= 0 && isActiveAndEnabled();
}

double Animator::effectiveSpeed() const {
  const auto& s = controller_->states[static_cast<size_t>(state_)];
  double v = s.speed;
  if (s.speedParameter >= 0) v *= values_[static_cast<size_t>(s.speedParameter)].number;
  return v;
}

double Animator::secondsToNextExit(double& exitTime) const {
  const AnimatorController& c = *controller_;
  double rate = effectiveSpeed() / c.states[static_cast<size_t>(state_)].length();
  double best = std::numeric_limits<double>::infinity();
  if (rate <= 0) return best;
  auto scan = [&](const std::vector<int>& list) {
    for (int index : list) {
      const AnimatorTransition& t = c.transitions[static_cast<size_t>(index)];
      if (!t.hasExitTime || t.exitTime <= time_ || !conditionsHold(t)) continue;
      double seconds = (t.exitTime - time_) / rate;
      if (seconds < best) {
        best = seconds;
        exitTime = t.exitTime;
      }
    }
  };
  if (!c.states[static_cast<size_t>(state_)].final) scan(c.anyStateTransitions());
  scan(c.transitionsFrom(state_));
  return best;
}

void Animator::fireEvents(const AnimationClip& clip, double from, double to, bool looping) {
  if (clip.events.empty()) return;
  const AnimatorController* c = controller_.get();
  const bool forward = to >= from;
  double firstPass = looping ? std::floor(forward ? from : to) : 0;
  double lastPass = looping ? std::floor(forward ? to : from) : 0;
  if (lastPass - firstPass > kMaxEventPasses) firstPass = lastPass - kMaxEventPasses;
  auto due = [&](double at) {
    if (forward) return (at > from || (fresh_ && at >= from)) && at <= to;
    return (at < from || (fresh_ && at <= from)) && at >= to;
  };
  auto fire = [&](const AnimationEvent& e) {
    gameObject().sendMessage(e.function, e.argument);
    return stillHere(c);
  };
  if (forward) {
    for (double pass = firstPass; pass <= lastPass; ++pass)
      for (const auto& e : clip.events)
        if (due(pass + e.time) && !fire(e)) return;
  } else {
    for (double pass = lastPass; pass >= firstPass; --pass)
      for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
        if (due(pass + it->time) && !fire(*it)) return;
  }
}

void Animator::runSegment(double seconds, const double* target) {
  const AnimatorController* c = controller_.get();
  const AnimatorState& s = c->states[static_cast<size_t>(state_)];
  const double from = time_;
  double to = target ? *target : from + seconds * effectiveSpeed() / s.length();
  if (!s.loop && to < 0) to = 0;
  time_ = to;
  fadeElapsed_ += static_cast<float>(std::abs(seconds));
  if (s.clip) {
    if (applyRootMotion) {
      Vec3 d = s.clip->rootMotionBetween(from, to, s.loop);
      if (d.sqrLength() > 0) transform().localPosition += d;
    }
    fireEvents(*s.clip, from, to, s.loop);
    if (!stillHere(c)) return;
  }
  fresh_ = false;
  notify(state_, kUpdate);
}

void Animator::advance(double seconds) {
  if (!controller_ || state_ < 0) return;
  auto keep = controller_;  // alive through the callbacks, whatever they do
  const AnimatorController* c = keep.get();
  verifyBones();
  if (!entered_) {
    entered_ = true;
    notify(state_, kEnter);
    if (!stillHere(c)) return;
  }
  checkTransitions();
  if (!stillHere(c)) return;
  double remaining = seconds * speed;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    double exitTime = 0;
    double step = remaining;
    // Stop where an exit-time transition becomes due, landing exactly on its exit time.
    double toExit = remaining > 0 ? secondsToNextExit(exitTime) : std::numeric_limits<double>::infinity();
    bool atExit = toExit < remaining;
    if (atExit) step = toExit;
    runSegment(step, atExit ? &exitTime : nullptr);
    if (!stillHere(c)) return;
    remaining -= step;
    bool switched = checkTransitions();
    if (!stillHere(c)) return;
    if ((!switched && !atExit) || std::abs(remaining) <= 1e-9) break;
  }
  writePose();
}

// ---------------------------------------------------------------------------------------------
// Bones and the pose

void Animator::rebind() {
  slots_.clear();  // forget the bind poses too: the bones' transforms now are the new ones
  bound_ = false;
}

void Animator::setPositionScale(std::string_view bone, float factor) {
  auto it = std::find_if(positionScales_.begin(), positionScales_.end(), [&](const auto& p) { return p.first == bone; });
  if (it == positionScales_.end())
    positionScales_.emplace_back(std::string(bone), factor);
  else
    it->second = factor;
  for (auto& s : slots_)
    if (s.name == bone) s.positionScale = factor;
}

void Animator::bind() {
  struct Kept {
    Transform* transform;
    Quat rotation;
    Vec3 position, scale;
  };
  std::map<std::string, Kept, std::less<>> kept;  // bind poses survive a rebind
  for (const auto& s : slots_) kept[s.name] = {s.transform, s.bindRotation, s.bindPosition, s.bindScale};
  slots_.clear();
  trackSlots_.assign(controller_ ? controller_->states.size() : 0, {});
  bound_ = true;
  if (!controller_) return;

  std::map<std::string, int, std::less<>> wanted;
  for (const auto& st : controller_->states)
    if (st.clip)
      for (const auto& t : st.clip->tracks) wanted.emplace(t.bone, -1);
  auto channels = [&](Slot& s) {
    for (const auto& st : controller_->states)
      if (st.clip)
        if (const BoneTrack* t = st.clip->track(s.name)) {
          s.rotates = s.rotates || !t->rotations.empty();
          s.moves = s.moves || !t->positions.empty();
          s.scales = s.scales || !t->scales.empty();
        }
  };

  auto addSlot = [&](std::string_view name, Transform* t) {
    Slot s;
    s.name = std::string(name);
    s.transform = t;
    auto k = kept.find(name);
    if (k != kept.end() && k->second.transform == t) {
      s.bindRotation = k->second.rotation;
      s.bindPosition = k->second.position;
      s.bindScale = k->second.scale;
    } else {
      s.bindRotation = t->localRotation;
      s.bindPosition = t->localPosition;
      s.bindScale = t->localScale;
    }
    s.rotation = s.fromRotation = t->localRotation;
    s.position = s.fromPosition = t->localPosition;
    s.scale = s.fromScale = t->localScale;
    channels(s);
    for (const auto& [bone, factor] : positionScales_)
      if (bone == s.name) s.positionScale = factor;
    wanted[s.name] = static_cast<int>(slots_.size());
    slots_.push_back(std::move(s));
  };
  // Descendants depth first, the first of a name wins; the order is what verifyBones expects.
  descendants_ = 0;
  walk_.clear();
  for (auto it = transform().children().rbegin(); it != transform().children().rend(); ++it) walk_.push_back(*it);
  while (!walk_.empty()) {
    Transform* t = walk_.back();
    walk_.pop_back();
    ++descendants_;
    auto w = wanted.find(t->gameObject().name());
    if (w != wanted.end() && w->second < 0) addSlot(w->first, t);
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) walk_.push_back(*it);
  }
  boneSlots_ = slots_.size();
  if (auto self = wanted.find("."); self != wanted.end()) addSlot(".", &transform());
  missingBones_ = 0;
  for (const auto& [name, slot] : wanted)
    if (slot < 0) ++missingBones_;

  for (size_t i = 0; i < controller_->states.size(); ++i) {
    const auto& st = controller_->states[i];
    if (!st.clip) continue;
    for (const auto& t : st.clip->tracks) trackSlots_[i].push_back(wanted[t.bone]);
  }
}

void Animator::verifyBones() {
  if (!bound_) {
    bind();
    return;
  }
  // The bones must still be where they were found, in the same order: a destroyed bone is gone
  // from its parent's children, so a walk down the live tree never meets a stale one. A bone
  // still missing is looked for again whenever the tree under the animator changed.
  size_t next = 0, count = 0;
  walk_.clear();
  for (auto it = transform().children().rbegin(); it != transform().children().rend(); ++it) walk_.push_back(*it);
  while (!walk_.empty()) {
    Transform* t = walk_.back();
    walk_.pop_back();
    ++count;
    if (next < boneSlots_ && slots_[next].transform == t) ++next;
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) walk_.push_back(*it);
  }
  if (next < boneSlots_ || (missingBones_ > 0 && count != descendants_)) bind();
}

void Animator::writePose() {
  if (slots_.empty()) return;
  const AnimatorState& st = controller_->states[static_cast<size_t>(state_)];
  for (auto& s : slots_) {
    s.targetRotation = s.bindRotation;
    s.targetPosition = s.bindPosition;
    s.targetScale = s.bindScale;
  }
  if (st.clip) {
    const float t = st.loop ? static_cast<float>(time_ - std::floor(time_)) : clamp01(static_cast<float>(time_));
    const auto& map = trackSlots_[static_cast<size_t>(state_)];
    for (size_t i = 0; i < map.size(); ++i) {
      if (map[i] < 0) continue;
      Slot& s = slots_[static_cast<size_t>(map[i])];
      const BoneTrack& track = st.clip->tracks[i];
      Quat r;
      Vec3 v;
      if (sampleRotation(track, t, st.loop, r)) s.targetRotation = s.bindRotation * r;
      if (samplePosition(track, t, st.loop, v)) s.targetPosition = s.bindPosition + v * s.positionScale;
      if (sampleScale(track, t, st.loop, v)) s.targetScale = qv::scale(s.bindScale, v);
    }
  }
  float w = 1;
  if (fadeDuration_ > 0 && fadeElapsed_ < fadeDuration_) {
    float u = fadeElapsed_ / fadeDuration_;
    w = u * u * (3 - 2 * u);
  }
  for (auto& s : slots_) {
    if (w < 1) {
      s.rotation = slerp(s.fromRotation, s.targetRotation, w);
      s.position = lerp(s.fromPosition, s.targetPosition, w);
      s.scale = lerp(s.fromScale, s.targetScale, w);
    } else {
      s.rotation = s.targetRotation;
      s.position = s.targetPosition;
      s.scale = s.targetScale;
    }
    if (s.rotates) s.transform->localRotation = s.rotation;
    if (s.moves) s.transform->localPosition = s.position;
    if (s.scales) s.transform->localScale = s.scale;
  }
}

}  // namespace qv
