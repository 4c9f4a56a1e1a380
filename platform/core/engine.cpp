// The engine's frame, objects, activation, destruction, scenes and templates.
#include "platform/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "platform/core/scheduler.h"

namespace qv {

// ---------------------------------------------------------------------------------------------
// Clocks and time

SteadyClock::SteadyClock()
    : last_(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count()) {}

double SteadyClock::frameDelta() {
  std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  double delta = static_cast<double>(now - last_) * 1e-9;
  last_ = now;
  return delta;
}

void Time::setTimeScale(double scale) {
  if (!std::isfinite(scale) || scale < 0) {
    logError("Time scale must be zero or more, not " + std::to_string(scale));
    return;
  }
  timeScale_ = scale;
}

// ---------------------------------------------------------------------------------------------
// Game objects

GameObject::GameObject(Engine& engine, std::string name, std::uint64_t id)
    : engine_(&engine), name_(std::move(name)), id_(id) {
  transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer >= Layers::Count) {
    logError("Layer " + std::to_string(layer) + " does not exist (" + name_ + ")");
    return;
  }
  layer_ = layer;
}

void GameObject::setLayerRecursively(int layer) {
  setLayer(layer);
  for (Transform* c : transform_.children()) c->gameObject().setLayerRecursively(layer);
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  if (was == now || destroyPending_) return;
  if (now)
    engine_->activateTree(*this);
  else
    engine_->deactivateTree(*this);
}

void GameObject::attach(std::unique_ptr<Component> comp) {
  Component& c = *comp;
  c.object_ = this;
  components_.push_back(std::move(comp));
  lookupCache_.clear();
  engine_->registerComponent(c);
}

void GameObject::sendMessage(std::string_view method, const Arg& arg) {
  if (destroyPending_ || !activeInHierarchy()) return;
  // By index: a receiver may add components (they hear the next message) or destroy some.
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i)
    if (!destroyPending_) components_[i]->callMethod(method, arg);
}

// ---------------------------------------------------------------------------------------------
// Engine

namespace {

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<FixedClock>()),
      scheduler_(std::make_unique<Scheduler>(*this)) {}

Engine::~Engine() {
  shutdown();
  scheduler_.reset();
}

void Engine::shutdown() {
  // Tear down as a scene unload would, so that components can unsubscribe from static events.
  destroyEverything();
  systems_.clear();
}

Engine::BuildScope::BuildScope(Engine& e) : engine(e) { ++engine.buildDepth_; }

Engine::BuildScope::~BuildScope() {
  if (--engine.buildDepth_ > 0) return;
  // Wake in creation order; a hook that adds more components extends the list.
  for (size_t i = 0; i < engine.pendingWake_.size(); ++i) {
    Component* c = engine.pendingWake_[i];
    if (c->destroyed() || !c->object_->activeInHierarchy()) continue;
    engine.wake(*c);
    if (c->enabled_) engine.enableComponent(*c);
  }
  engine.pendingWake_.clear();
}

void Engine::callHook(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (...) {
    logError(c.typeName() + "." + hookName + " on " + c.name() + " threw: " + describe(std::current_exception()));
  }
}

std::uint32_t Engine::allocateSlot(GameObject* object, Component* component) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].object = object;
  slots_[index].component = component;
  return index;
}

void Engine::releaseSlot(std::uint32_t index) {
  Slot& slot = slots_[index];
  slot.object = nullptr;
  slot.component = nullptr;
  ++slot.generation;  // every handle to the old target is empty from now on
  freeSlots_.push_back(index);
}

void Engine::registerComponent(Component& c) {
  c.order_ = nextComponentOrder_++;
  c.slot_ = allocateSlot(nullptr, &c);
  components_.push_back(&c);
  if (c.object_->destroyPending_) {
    // Added to an object that is going: it never wakes and goes with it.
    c.destroyed_ = true;
    anyDestroyPending_ = true;
    return;
  }
  if (!c.object_->activeInHierarchy()) return;
  if (buildDepth_ > 0) {
    pendingWake_.push_back(&c);
    return;
  }
  wake(c);
  if (c.enabled_) enableComponent(c);
}

void Engine::wake(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  callHook(c, &Component::awake, "awake");
}

void Engine::enableComponent(Component& c) {
  if (c.hookEnabled_ || c.destroyed()) return;
  c.hookEnabled_ = true;
  callHook(c, &Component::onEnable, "onEnable");
  if (!c.started_) pendingStart_.push_back(&c);
}

void Engine::disableComponent(Component& c) {
  if (!c.hookEnabled_) return;
  c.hookEnabled_ = false;
  callHook(c, &Component::onDisable, "onDisable");
}

void Engine::activateTree(GameObject& o) {
  if (!o.activeInHierarchy() || o.destroyPending_) return;
  if (buildDepth_ > 0) {
    for (auto& c : o.components_) pendingWake_.push_back(c.get());
  } else {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyed()) continue;
      wake(c);
      if (c.enabled_ && o.activeInHierarchy()) enableComponent(c);
    }
  }
  auto children = o.transform_.children();  // a hook may re-parent
  for (Transform* child : children)
    if (child->gameObject().activeSelf_) activateTree(child->gameObject());
}

void Engine::deactivateTree(GameObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    disableComponent(c);
    scheduler_->stopOwned(c);
  }
  auto children = o.transform_.children();
  for (Transform* child : children)
    if (child->gameObject().activeSelf_) deactivateTree(child->gameObject());
}

void Engine::parentChanged(GameObject& o, bool wasActive) {
  if (o.destroyPending_) return;
  Transform* parent = o.transform_.parent_;
  if (parent && parent->gameObject().destroyPending_) {
    markDestroyed(o);  // a child given to a destroyed object goes with it
    return;
  }
  const bool now = o.activeInHierarchy();
  if (now == wasActive) return;
  if (now)
    activateTree(o);
  else
    deactivateTree(o);
}

GameObject& Engine::createObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), nextObjectId_++));
  GameObject& ref = *obj;
  ref.slot_ = allocateSlot(&ref, nullptr);
  objects_.push_back(std::move(obj));
  if (parent) ref.transform_.setParent(parent, false);
  return ref;
}

void Engine::markDestroyed(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  anyDestroyPending_ = true;
  c.object_->lookupCache_.clear();
  scheduler_->stopOwned(c);
  scheduler_->cancel(c, {}, true);
}

void Engine::markDestroyed(GameObject& o) {
  // Children given to a destroyed object are marked when they arrive, so a marked object's
  // subtree is marked already.
  if (o.destroyPending_) return;
  o.destroyPending_ = true;
  anyDestroyPending_ = true;
  o.lookupCache_.clear();
  for (auto& c : o.components_) markDestroyed(*c);
  for (Transform* child : o.transform_.children_) markDestroyed(child->gameObject());
}

void Engine::destroy(GameObject& object, double delay) {
  if (object.destroyPending_) return;
  if (delay > 0) {
    timedDestroys_.emplace_back(time_.time() + delay, Handle<GameObject>(object));
    return;
  }
  markDestroyed(object);
}

void Engine::destroy(Component& component) { markDestroyed(component); }

GameObject* Engine::find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyPending_ && o->name_ == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyPending_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::findObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyPending_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Engine::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (!o->destroyPending_) out.push_back(o.get());
  return out;
}

void Engine::catchUp(TypeIndex& index) const {
  // The live list is in creation order: only components made since the last look need a cast.
  auto it = std::upper_bound(components_.begin(), components_.end(), index.scannedTo,
                             [](std::uint64_t order, const Component* c) { return order < c->order_; });
  for (; it != components_.end(); ++it)
    if (void* t = index.cast(*it)) index.members.emplace_back(*it, t);
  if (!components_.empty()) index.scannedTo = std::max(index.scannedTo, components_.back()->order_);
}

// ---------------------------------------------------------------------------------------------
// Teardown

void Engine::tearDownComponent(Component& c) {
  if (c.tornDown_) return;
  disableComponent(c);
  if (c.awoken_) callHook(c, &Component::onDestroy, "onDestroy");
  // Whatever its last hooks scheduled goes too.
  scheduler_->stopOwned(c);
  scheduler_->cancel(c, {}, true);
  c.tornDown_ = true;
}

void Engine::tearDown(GameObject& root) {
  // Everything below goes first through onDisable, then through onDestroy. By index: the hooks
  // may add components (they go with their object) or children (torn down in the next pass).
  std::vector<GameObject*> tree{&root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* child : tree[i]->transform_.children_)
      if (!child->gameObject().tornDown_) tree.push_back(&child->gameObject());
  for (GameObject* g : tree)
    for (size_t i = 0; i < g->components_.size(); ++i) disableComponent(*g->components_[i]);
  for (GameObject* g : tree)
    for (size_t i = 0; i < g->components_.size(); ++i) tearDownComponent(*g->components_[i]);
  for (GameObject* g : tree) g->tornDown_ = true;
  if (Transform* parent = root.transform_.parent_) std::erase(parent->children_, &root.transform_);
  root.transform_.parent_ = nullptr;
}

void Engine::finishFrame() {
  // Hooks that run here may destroy more: a few passes take what they add.
  for (int pass = 0; pass < 8 && anyDestroyPending_; ++pass) {
    anyDestroyPending_ = false;
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject& o = *objects_[i];
      if (o.tornDown_) continue;
      if (o.destroyPending_) {
        const Transform* parent = o.transform_.parent_;
        if (!parent || !parent->gameObject().destroyPending_ || parent->gameObject().tornDown_) tearDown(o);
        continue;
      }
      for (size_t k = 0; k < o.components_.size(); ++k)
        if (o.components_[k]->destroyed_ && !o.components_[k]->tornDown_) tearDownComponent(*o.components_[k]);
    }
  }
  pruneDeadObjects();
}

void Engine::pruneDeadObjects() {
  auto gone = [](const Component* c) { return c->tornDown_; };
  if (std::none_of(components_.begin(), components_.end(), gone) &&
      std::none_of(objects_.begin(), objects_.end(), [](const auto& o) { return o->tornDown_; }))
    return;
  for (auto& [type, index] : typeIndexes_)
    std::erase_if(index.members, [&](const auto& member) { return gone(member.first); });
  std::erase_if(components_, gone);
  std::erase_if(pendingStart_, gone);
  std::erase_if(pendingWake_, gone);
  for (auto& o : objects_) {
    if (o->tornDown_) {
      // Children that came too late for this frame's passes are roots now; they go next frame.
      for (Transform* child : o->transform_.children_)
        if (!child->gameObject().tornDown_) child->parent_ = nullptr;
      for (auto& c : o->components_) releaseSlot(c->slot_);
      releaseSlot(o->slot_);
      continue;
    }
    const size_t before = o->components_.size();
    std::erase_if(o->components_, [&](const std::unique_ptr<Component>& c) {
      if (!c->tornDown_) return false;
      releaseSlot(c->slot_);
      return true;
    });
    if (o->components_.size() != before) o->lookupCache_.clear();
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->tornDown_; });
}

void Engine::destroyEverything(bool spareKept) {
  auto kept = [](const GameObject& o) {
    const Transform* t = &o.transform_;
    while (t->parent_) t = t->parent_;
    return t->owner_->keptOnLoad_;
  };
  // Objects that the teardown hooks create are torn down too.
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    for (size_t i = 0; i < objects_.size(); ++i)
      if (!objects_[i]->destroyPending_ && !(spareKept && kept(*objects_[i]))) {
        markDestroyed(*objects_[i]);
        any = true;
      }
    if (!any && !anyDestroyPending_) break;
    finishFrame();
  }
  if (!spareKept) {
    timedDestroys_.clear();
  } else {
    std::erase_if(timedDestroys_, [](const auto& entry) { return !entry.second; });
  }
}

void Engine::dontDestroyOnLoad(GameObject& object) {
  if (object.transform_.parent_) {
    logError("dontDestroyOnLoad: " + object.name_ + " is not a root object");
    return;
  }
  object.keptOnLoad_ = true;
}

void Engine::abandonSince(size_t firstObject) {
  // A builder threw: what it made never wakes and goes at the end of the frame.
  for (size_t i = firstObject; i < objects_.size(); ++i) markDestroyed(*objects_[i]);
}

// ---------------------------------------------------------------------------------------------
// Scenes and templates

void Engine::registerScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool Engine::hasScene(std::string_view name) const { return scenes_.count(std::string(name)) > 0; }

void Engine::loadScene(std::string_view name) {
  if (!hasScene(name)) {
    logError("Scene " + std::string(name) + " couldn't be loaded: it is not registered");
    return;
  }
  pendingScene_ = std::string(name);
  scenePending_ = true;
}

void Engine::applySceneLoad() {
  scenePending_ = false;
  const std::string name = pendingScene_;
  // The old scene's objects: every component gets onDisable, then onDestroy. Kept objects stay.
  destroyEverything(true);
  forEachSystem("sceneUnloaded", [&](EngineSystem& s) { s.sceneUnloaded(*this); });
  activeScene_ = name;
  sceneBuilding.raise(name);
  {
    BuildScope scope(*this);
    const size_t first = objects_.size();
    try {
      scenes_[name](*this);
    } catch (...) {
      logError("Scene " + name + " failed to build: " + describe(std::current_exception()));
      abandonSince(first);
    }
  }
  sceneLoaded.raise(name);
}

void Engine::registerTemplate(std::string name, TemplateBuilder builder) {
  templates_[std::move(name)] = std::move(builder);
}

bool Engine::hasTemplate(std::string_view name) const { return templates_.count(std::string(name)) > 0; }

GameObject* Engine::instantiate(std::string_view name, Transform* parent) {
  auto it = templates_.find(std::string(name));
  if (it == templates_.end()) {
    logWarning("Template " + std::string(name) + " not found");
    return nullptr;
  }
  BuildScope scope(*this);
  const size_t first = objects_.size();
  GameObject* root = nullptr;
  try {
    root = &it->second(*this);
  } catch (...) {
    logError("Template " + std::string(name) + " failed to build: " + describe(std::current_exception()));
    abandonSince(first);
    return nullptr;
  }
  if (parent) root->transform_.setParent(parent, false);
  return root;
}

GameObject* Engine::instantiate(std::string_view name, Vec3 position, Quat rotation, Transform* parent) {
  BuildScope scope(*this);  // the hooks see the final position
  GameObject* root = instantiate(name, parent);
  if (root) {
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
  }
  return root;
}

// ---------------------------------------------------------------------------------------------
// Systems and the application

void Engine::forEachSystem(const char* step, const std::function<void(EngineSystem&)>& fn) {
  // Walk a copy: a system that joins meanwhile waits for the next step; one that leaves is
  // skipped, recognised by its joining number (its memory may be gone or reused already). The
  // copy's buffer is kept from step to step; a walk started inside a walk takes its own.
  const bool outer = !walkingSystems_;
  std::vector<SystemEntry> nested;
  std::vector<SystemEntry>& walk = outer ? systemWalk_ : nested;
  walk.assign(systems_.begin(), systems_.end());
  walkingSystems_ = true;
  for (const SystemEntry& entry : walk) {
    const bool joined = std::any_of(systems_.begin(), systems_.end(),
                                    [&](const SystemEntry& e) { return e.seq == entry.seq; });
    if (!joined) continue;
    try {
      fn(*entry.system);
    } catch (...) {
      logError(std::string("A system's ") + step + " threw: " + describe(std::current_exception()));
    }
  }
  if (outer) walkingSystems_ = false;  // the hooks' exceptions are caught above
}

void Engine::addSystem(EngineSystem& system, int priority) {
  removeSystem(system);
  SystemEntry entry{&system, priority, nextSystemSeq_++};
  auto at = std::upper_bound(systems_.begin(), systems_.end(), priority,
                             [](int p, const SystemEntry& e) { return p < e.priority; });
  systems_.insert(at, entry);
}

void Engine::removeSystem(EngineSystem& system) {
  std::erase_if(systems_, [&](const SystemEntry& e) { return e.system == &system; });
}

bool Engine::hasSystem(const EngineSystem& system) const {
  return std::any_of(systems_.begin(), systems_.end(), [&](const SystemEntry& e) { return e.system == &system; });
}

void Engine::sendTriggerEnter(GameObject& receiver, Collider& other) {
  const size_t count = receiver.components_.size();
  for (size_t i = 0; i < count && i < receiver.components_.size(); ++i) {
    Component& c = *receiver.components_[i];
    if (!c.isActiveAndEnabled()) continue;
    try {
      c.onTriggerEnter(other);
    } catch (...) {
      logError(c.typeName() + ".onTriggerEnter on " + c.name() + " threw: " + describe(std::current_exception()));
    }
  }
}

void Engine::setApplicationPaused(bool paused) {
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->isActiveAndEnabled()) continue;
    try {
      c->onApplicationPause(paused);
    } catch (...) {
      logError(c->typeName() + ".onApplicationPause on " + c->name() + " threw: " +
               describe(std::current_exception()));
    }
  }
  applicationPauseChanged.raise(paused);
}

size_t Engine::pendingDelayedCalls() const {
  return static_cast<size_t>(std::count_if(scheduler_->calls.begin(), scheduler_->calls.end(),
                                           [](const auto& c) { return !c.cancelled; }));
}

size_t Engine::runningRoutines() const {
  return static_cast<size_t>(std::count_if(scheduler_->tasks.begin(), scheduler_->tasks.end(),
                                           [](const auto& t) { return !t->finished && !t->stopped; }));
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::runPendingStarts() {
  // Starts added by a start hook run in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    callHook(*c, &Component::start, "start");
  }
  std::erase_if(pendingStart_, [](Component* c) { return c->started_ || !c->hookEnabled_; });
}

void Engine::physicsSteps() {
  constexpr double kEpsilon = 1e-9;
  while (static_cast<double>(time_.physicsSteps_ + 1) * time_.fixedDeltaTime_ <= time_.time_ + kEpsilon) {
    ++time_.physicsSteps_;
    time_.inPhysicsStep_ = true;
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
      Component* c = components_[i];
      if (c->started_ && c->isActiveAndEnabled()) callHook(*c, &Component::fixedUpdate, "fixedUpdate");
    }
    forEachSystem("physicsStep", [&](EngineSystem& s) { s.physicsStep(*this, time_.fixedDeltaTime_); });
    scheduler_->resumeWaiting(RoutineWait::Kind::PhysicsStep);
    time_.inPhysicsStep_ = false;
  }
}

void Engine::tick() {
  // A scene asked for before the first frame is there when the frame begins.
  if (scenePending_ && activeScene_.empty()) applySceneLoad();

  double real = clock_->frameDelta();
  if (!std::isfinite(real) || real < 0) real = 0;
  ++time_.frameCount_;
  time_.unscaledDeltaTime_ = real;
  time_.unscaledTime_ += real;
  time_.deltaTime_ = std::min(real, time_.maximumDeltaTime_) * time_.timeScale_;
  time_.time_ += time_.deltaTime_;

  // 1. Platform events and the main-thread dispatcher queue.
  forEachSystem("beginFrame", [&](EngineSystem& s) { s.beginFrame(*this); });
  dispatcher_.runPending();

  // 2. Physics steps: hooks, simulation and triggers, routines waiting for a step.
  runPendingStarts();
  physicsSteps();

  // 3. Start hooks of newly enabled components, then every-frame hooks.
  runPendingStarts();
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->isActiveAndEnabled()) callHook(*c, &Component::update, "update");
  }

  // 4. Routines waiting for the next frame, seconds or a condition; delayed calls that are due.
  scheduler_->resumeWaiting(RoutineWait::Kind::NextFrame);
  scheduler_->runDueCalls();

  // 5. Animation: state machines, animation events, root motion.
  forEachSystem("animate", [&](EngineSystem& s) { s.animate(*this, time_.deltaTime_); });

  // 6. After-frame hooks.
  const size_t lateCount = components_.size();
  for (size_t i = 0; i < lateCount; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->isActiveAndEnabled()) callHook(*c, &Component::lateUpdate, "lateUpdate");
  }

  // 7. Render.
  forEachSystem("render", [&](EngineSystem& s) { s.render(*this); });

  // 8. Routines waiting for the end of the frame.
  scheduler_->resumeWaiting(RoutineWait::Kind::EndOfFrame);

  // 9. Deferred destroys, then a pending scene load.
  if (!timedDestroys_.empty()) {
    std::erase_if(timedDestroys_, [&](auto& entry) {
      GameObject* object = entry.second.get();
      if (!object) return true;
      if (entry.first > time_.time_ + 1e-9) return false;
      markDestroyed(*object);
      return true;
    });
  }
  if (anyDestroyPending_) finishFrame();
  if (scenePending_) applySceneLoad();
}

void Engine::restoreTime(const Time::State& state) {
  time_.frameCount_ = state.frames;
  time_.physicsSteps_ = state.physicsSteps;
  time_.time_ = state.time;
  time_.unscaledTime_ = state.unscaledTime;
  time_.setTimeScale(state.timeScale);
}

void Engine::run(std::int64_t frames) {
  for (std::int64_t i = 0; (frames < 0 || i < frames) && !quitRequested_; ++i) tick();
}

}  // namespace qv
