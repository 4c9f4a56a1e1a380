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
  engine_->registerComponent(c);
}

void GameObject::sendMessage(std::string_view method, const Arg& arg) {
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) components_[i]->callMethod(method, arg);
}

// ---------------------------------------------------------------------------------------------
// Engine

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<FixedClock>()),
      scheduler_(std::make_unique<Scheduler>(*this)) {}

Engine::~Engine() {
  shutdown();
  scheduler_.reset();
}

void Engine::shutdown() {
  // Tear down as a scene unload would, so that components can unsubscribe from static events.
  for (int pass = 0; pass < 8 && !objects_.empty(); ++pass) {
    for (auto& o : objects_)
      if (!o->transform_.parent()) destroy(*o);
    finishFrame();
  }
  systems_.clear();
}

Engine::BuildScope::BuildScope(Engine& e) : engine(e) { ++engine.buildDepth_; }

Engine::BuildScope::~BuildScope() {
  if (--engine.buildDepth_ > 0) return;
  // Wake in creation order; a hook that adds more components extends the list.
  for (size_t i = 0; i < engine.pendingWake_.size(); ++i) {
    Component* c = engine.pendingWake_[i];
    if (c->destroyed_ || !c->object_->activeInHierarchy()) continue;
    engine.wake(*c);
    if (c->enabled_) engine.enableComponent(*c);
  }
  engine.pendingWake_.clear();
}

void Engine::callHook(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    logError(c.typeName() + "." + hookName + " on " + c.name() + " threw: " + e.what());
  }
}

void Engine::registerComponent(Component& c) {
  c.order_ = nextComponentOrder_++;
  components_.push_back(&c);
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
  if (c.hookEnabled_ || c.destroyed_) return;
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
  if (!o.activeInHierarchy()) return;
  if (buildDepth_ > 0) {
    for (auto& c : o.components_) pendingWake_.push_back(c.get());
  } else {
    const size_t count = o.components_.size();
    for (size_t i = 0; i < count; ++i) {
      Component& c = *o.components_[i];
      if (c.destroyed_) continue;
      wake(c);
      if (c.enabled_ && o.activeInHierarchy()) enableComponent(c);
    }
  }
  auto children = o.transform_.children();  // a hook may re-parent
  for (Transform* child : children)
    if (child->gameObject().activeSelf_) activateTree(child->gameObject());
}

void Engine::deactivateTree(GameObject& o) {
  const size_t count = o.components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component& c = *o.components_[i];
    disableComponent(c);
    scheduler_->stopOwned(c);
  }
  auto children = o.transform_.children();
  for (Transform* child : children)
    if (child->gameObject().activeSelf_) deactivateTree(child->gameObject());
}

GameObject& Engine::createObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), nextObjectId_++));
  GameObject& ref = *obj;
  objects_.push_back(std::move(obj));
  if (parent) ref.transform_.setParent(parent, false);
  return ref;
}

void Engine::destroy(GameObject& object, double delay) {
  if (object.destroyPending_) return;
  if (delay > 0) {
    timedDestroys_.emplace_back(time_.time() + delay, &object);
    return;
  }
  object.destroyPending_ = true;
  anyDestroyPending_ = true;
  for (Transform* child : object.transform_.children()) destroy(child->gameObject());
}

void Engine::destroy(Component& component) {
  if (component.destroyed_) return;
  componentDestroys_.push_back(&component);
  anyDestroyPending_ = true;
}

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

void Engine::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  disableComponent(c);
  if (c.awoken_) callHook(c, &Component::onDestroy, "onDestroy");
  scheduler_->stopOwned(c);
  scheduler_->cancel(c, {}, true);
  c.destroyed_ = true;
}

void Engine::destroyNow(GameObject& o) {
  // Everything below goes first through onDisable, then through onDestroy.
  std::vector<GameObject*> tree{&o};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* child : tree[i]->transform_.children()) tree.push_back(&child->gameObject());
  for (GameObject* g : tree) {
    g->destroyPending_ = true;
    for (auto& c : g->components_) {
      disableComponent(*c);
      scheduler_->stopOwned(*c);
    }
  }
  for (GameObject* g : tree)
    for (auto& c : g->components_) destroyComponentNow(*c);
  if (o.transform_.parent_) std::erase(o.transform_.parent_->children_, &o.transform_);
  o.transform_.parent_ = nullptr;
  std::erase_if(timedDestroys_, [&](const auto& entry) { return entry.second->destroyPending_; });
}

namespace {
bool fullyDestroyed(const GameObject& o) {
  return o.isDestroyed() &&
         std::all_of(o.components().begin(), o.components().end(), [](const auto& c) { return c->destroyed(); });
}
}  // namespace

void Engine::pruneDeadObjects() {
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return fullyDestroyed(*o); });
  for (auto& o : objects_)
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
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
  // The old scene's objects: every component gets onDisable, then onDestroy. Objects that
  // those hooks create are torn down too.
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
      if (!o->transform_.parent_ && !fullyDestroyed(*o)) roots.push_back(o.get());
    if (roots.empty()) break;
    for (GameObject* root : roots) destroyNow(*root);
  }
  timedDestroys_.clear();
  componentDestroys_.clear();
  pruneDeadObjects();
  anyDestroyPending_ = false;
  forEachSystem([&](EngineSystem& s) { s.sceneUnloaded(*this); });
  activeScene_ = name;
  {
    BuildScope scope(*this);
    try {
      scenes_[name](*this);
    } catch (const std::exception& e) {
      logError("Scene " + name + " failed to build: " + e.what());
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
  GameObject* root = nullptr;
  try {
    root = &it->second(*this);
  } catch (const std::exception& e) {
    logError("Template " + std::string(name) + " failed to build: " + e.what());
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

void Engine::forEachSystem(const std::function<void(EngineSystem&)>& fn) {
  // By index: a system may add another while it runs (that one joins from the next frame).
  const size_t count = systems_.size();
  for (size_t i = 0; i < count && i < systems_.size(); ++i) fn(*systems_[i]);
}

void Engine::addSystem(EngineSystem& system) {
  if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void Engine::removeSystem(EngineSystem& system) { std::erase(systems_, &system); }

void Engine::sendTriggerEnter(GameObject& receiver, Collider& other) {
  const size_t count = receiver.components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component& c = *receiver.components_[i];
    if (!c.isActiveAndEnabled()) continue;
    try {
      c.onTriggerEnter(other);
    } catch (const std::exception& e) {
      logError(c.typeName() + ".onTriggerEnter on " + c.name() + " threw: " + e.what());
    }
  }
}

void Engine::setApplicationPaused(bool paused) {
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c->isActiveAndEnabled()) continue;
    try {
      c->onApplicationPause(paused);
    } catch (const std::exception& e) {
      logError(c->typeName() + ".onApplicationPause on " + c->name() + " threw: " + e.what());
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
    forEachSystem([&](EngineSystem& s) { s.physicsStep(*this, time_.fixedDeltaTime_); });
    scheduler_->resumeWaiting(RoutineWait::Kind::PhysicsStep);
    time_.inPhysicsStep_ = false;
  }
}

void Engine::finishFrame() {
  for (int pass = 0; pass < 8 && anyDestroyPending_; ++pass) {
    anyDestroyPending_ = false;
    auto components = std::move(componentDestroys_);
    componentDestroys_.clear();
    for (Component* c : components) destroyComponentNow(*c);
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject& o = *objects_[i];
      if (o.destroyPending_ && (!fullyDestroyed(o) || o.transform_.parent_)) destroyNow(o);
    }
    pruneDeadObjects();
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
  forEachSystem([&](EngineSystem& s) { s.beginFrame(*this); });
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
  forEachSystem([&](EngineSystem& s) { s.animate(*this, time_.deltaTime_); });

  // 6. After-frame hooks.
  const size_t lateCount = components_.size();
  for (size_t i = 0; i < lateCount; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->isActiveAndEnabled()) callHook(*c, &Component::lateUpdate, "lateUpdate");
  }

  // 7. Render.
  forEachSystem([&](EngineSystem& s) { s.render(*this); });

  // 8. Routines waiting for the end of the frame.
  scheduler_->resumeWaiting(RoutineWait::Kind::EndOfFrame);

  // 9. Deferred destroys, then a pending scene load.
  for (auto& [due, object] : timedDestroys_)
    if (due <= time_.time_ + 1e-9) {
      object->destroyPending_ = true;
      anyDestroyPending_ = true;
    }
  std::erase_if(timedDestroys_, [](const auto& entry) { return entry.second->destroyPending_; });
  finishFrame();
  if (scenePending_) applySceneLoad();
}

void Engine::run(std::int64_t frames) {
  for (std::int64_t i = 0; (frames < 0 || i < frames) && !quitRequested_; ++i) tick();
}

}  // namespace qv
