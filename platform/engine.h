// The engine the game's components run on: scene objects with transforms and components, the
// frame with its hooks, time and time scale, delayed calls and messages by method name,
// routines, scenes, templates, resources, layers and tags.
//
// The frame (Engine::tick) runs, in this order:
//   1. platform events and the main-thread dispatcher queue
//   2. zero or more physics steps of fixedDeltaTime (0.02 s of game time): physics-step hooks,
//      the physics simulation, trigger callbacks, routines waiting for a physics step
//   3. start hooks of newly enabled components, then every-frame hooks
//   4. routines waiting for the next frame, for seconds or for a condition; due delayed calls
//   5. animation update (state machines advance, animation events fire, root motion applied)
//   6. after-frame hooks
//   7. render
//   8. routines waiting for the end of the frame (screen capture)
//   9. deferred destroys and a pending scene load
// Objects created or destroyed during a frame are handled at these fixed points, never in the
// middle of a walk: a new component starts at the next step 2 or 3. A destroyed object or
// component is gone for gameplay at once (its delayed calls and routines stop, lookups, queries
// and handles skip it) and is torn down and freed at step 9 with its whole subtree, whatever its
// teardown hooks destroy meanwhile.
//
// Messages by name reach the components of an object that is active in the hierarchy and not
// destroyed, enabled or not; an inactive or destroyed object hears none (no receiver is needed).
// Delayed calls run on their component whatever its activity until it is destroyed or they are
// cancelled.
//
// Exceptions thrown by hooks, routines, conditions, delayed calls, systems and builders are
// logged as error lines naming the component and the object; they never escape the frame, and a
// builder that throws leaves no half-built tree behind.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/dispatcher.h"
#include "platform/event.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/singleton.h"

namespace qv {

class Collider;
class Component;
class Engine;
class GameObject;
template <class T>
class Handle;

/// The argument of a message, a delayed call or an animation event: empty, a number, a text,
/// or any value the two sides agree on (a DamageObject, a GameObject*).
using Arg = std::any;

// ---------------------------------------------------------------------------------------------
// Layers and tags

/// Named layers; a layer mask is a bit set of layer numbers.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int Player = 8;
inline constexpr int Enemy = 9;
inline constexpr int DestroyableObject = 10;
inline constexpr int Environment = 11;
inline constexpr int Count = 32;

/// The layer of a name, or -1 for an unknown name.
int nameToLayer(std::string_view name);
/// The name of a layer, or "" for one without a name.
std::string_view layerToName(int layer);
/// The mask of the named layers; unknown names add nothing.
std::uint32_t mask(std::initializer_list<std::string_view> names);
constexpr std::uint32_t bit(int layer) { return layer >= 0 && layer < Count ? (1u << layer) : 0u; }
inline constexpr std::uint32_t Everything = 0xFFFFFFFFu;
}  // namespace Layers

inline constexpr std::string_view kUntagged = "Untagged";

// ---------------------------------------------------------------------------------------------
// Time

/// Where a frame's real duration comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Real seconds since the previous call (the first call: since the clock was made).
  virtual double frameDelta() = 0;
};

/// The same real duration every frame: headless runs and tests (1/60 s unless told otherwise).
class FixedClock : public Clock {
 public:
  explicit FixedClock(double step = 1.0 / 60.0) : step_(step) {}
  double frameDelta() override { return step_; }
  void setStep(double step) { step_ = step; }

 private:
  double step_;
};

/// A given real duration for each frame in turn, then `after` for every frame beyond them: a
/// replay gives each frame the step it had when it was recorded.
class StepSequenceClock : public Clock {
 public:
  StepSequenceClock(std::vector<double> steps, double after) : steps_(std::move(steps)), after_(after) {}
  double frameDelta() override { return next_ < steps_.size() ? steps_[next_++] : after_; }

 private:
  std::vector<double> steps_;
  size_t next_ = 0;
  double after_;
};

/// The machine's monotonic clock: the desktop game.
class SteadyClock : public Clock {
 public:
  SteadyClock();
  double frameDelta() override;

 private:
  std::int64_t last_;
};

/// Frame and physics times of the running engine.
class Time {
 public:
  /// Where the clocks stand between two frames: what a replay starts from.
  struct State {
    std::int64_t frames = 0, physicsSteps = 0;
    double time = 0, unscaledTime = 0, timeScale = 1;
  };
  State state() const { return {frameCount_, physicsSteps_, time_, unscaledTime_, timeScale_}; }

  /// Game seconds since start (scaled).
  double time() const { return time_; }
  /// Scaled seconds of this frame; during physics-step hooks the physics step length.
  double deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
  /// Real seconds since start and of this frame, whatever the time scale.
  double unscaledTime() const { return unscaledTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// The physics step length in game seconds (0.02).
  double fixedDeltaTime() const { return fixedDeltaTime_; }
  /// Game time of the last physics step.
  double fixedTime() const { return static_cast<double>(physicsSteps_) * fixedDeltaTime_; }
  double timeScale() const { return timeScale_; }
  /// Sets the global time scale; a negative or non-finite value is refused with an error line.
  void setTimeScale(double scale);
  /// Frames started so far, counting the current one (the first frame is 1).
  std::int64_t frameCount() const { return frameCount_; }
  std::int64_t physicsStepCount() const { return physicsSteps_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }
  /// A long frame (a stall) counts at most this many game seconds.
  double maximumDeltaTime() const { return maximumDeltaTime_; }

 private:
  friend class Engine;
  double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0;
  double fixedDeltaTime_ = 0.02, timeScale_ = 1.0, maximumDeltaTime_ = 1.0 / 3.0;
  std::int64_t frameCount_ = 0, physicsSteps_ = 0;
  bool inPhysicsStep_ = false;
};

// ---------------------------------------------------------------------------------------------
// Transform

class Transform {
 public:
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::one();

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  /// The child with this name, or a path of names joined by '/'; none when missing.
  Transform* find(std::string_view path) const;
  /// Re-parents; with keepWorld the world position and rotation stay as they are.
  void setParent(Transform* parent, bool keepWorld = true);

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  void translate(Vec3 worldOffset) { setPosition(position() + worldOffset); }
  /// Turns +z towards a world point, keeping +y up.
  void lookAt(Vec3 worldTarget);

 private:
  friend class GameObject;
  friend class Engine;
  template <class T>
  friend class Handle;
  GameObject* owner_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// ---------------------------------------------------------------------------------------------
// Components

/// A behaviour attached to a scene object and driven by the engine's hooks.
///
/// Hooks: awake (once, when the object first is active), onEnable / onDisable, start (once,
/// before the first physics step or frame), fixedUpdate (every physics step), update (every
/// frame), lateUpdate (after every frame), onDestroy, onTriggerEnter, onApplicationPause.
/// Disabled components and those of inactive objects get no step hooks.
class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled, on an object that is active with all its parents, and not being destroyed.
  bool isActiveAndEnabled() const;
  /// Its object or the component itself was destroyed: gone for gameplay now, freed at the end
  /// of the frame.
  bool destroyed() const;

  // Calls by method name -----------------------------------------------------------------
  /// Calls the method registered under `method` after `delay` game seconds.
  void invoke(std::string_view method, double delay);
  /// Calls it after `delay` game seconds, then every `rate` seconds.
  void invokeRepeating(std::string_view method, double delay, double rate);
  /// Cancels every pending delayed call of this component.
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking() const;
  bool isInvoking(std::string_view method) const;
  /// True when a method of that name was registered.
  bool hasMethod(std::string_view method) const;
  /// Calls a registered method now; false when there is none.
  bool callMethod(std::string_view method, const Arg& arg = {});

  // Routines -----------------------------------------------------------------------------
  /// Starts a routine owned by this component; it runs at once up to its first wait. A
  /// component of an inactive object cannot start one (an error line, 0 returned).
  RoutineId startRoutine(Routine routine, std::string name = {});
  void stopRoutine(std::string_view name);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  bool isRoutineRunning(std::string_view name) const;

  /// A readable name of the component's type, for log lines.
  virtual std::string typeName() const;

 protected:
  Component() = default;

  /// Registers a method that delayed calls, messages and animation events can reach by name.
  void bindMethod(std::string name, std::function<void()> fn);
  void bindMethod(std::string name, std::function<void(const Arg&)> fn);

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}

 private:
  friend class Engine;
  friend class GameObject;
  struct Method {
    std::string name;
    std::function<void(const Arg&)> fn;
  };

  template <class T>
  friend class Handle;

  GameObject* object_ = nullptr;
  std::vector<Method> methods_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool hookEnabled_ = false;   // onEnable ran and onDisable has not
  bool destroyed_ = false;     // destroy() was called on it (or it was added to a destroyed object)
  bool tornDown_ = false;      // its teardown hooks ran; freed at the end of the frame
  std::uint32_t slot_ = 0;     // its entry in the engine's handle table
  std::uint64_t order_ = 0;    // creation order across the engine
};

// ---------------------------------------------------------------------------------------------
// Scene objects

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);
  /// Sets the layer of this object and all its children.
  void setLayerRecursively(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  /// Activation runs awake (first time), onEnable and pending starts; deactivation runs
  /// onDisable and ends the routines of every component below.
  void setActive(bool active);
  /// Destroyed: gone for gameplay now, freed at the end of the frame.
  bool isDestroyed() const { return destroyPending_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return *engine_; }
  std::uint64_t id() const { return id_; }

  /// Adds a component; its awake and onEnable run now when the object is active (or, inside
  /// a template or scene build, when the build ends).
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto comp = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *comp;
    attach(std::move(comp));
    return ref;
  }
  /// The first live component of type T (or derived from it); none when there is none. Repeated
  /// lookups of one type are answered from a small per-object cache.
  template <class T>
  T* getComponent() const {
    if (destroyPending_) return nullptr;
    const std::type_info* key = &typeid(T);
    for (const auto& entry : lookupCache_)
      if (entry.type == key) return static_cast<T*>(entry.found);
    T* found = nullptr;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) {
          found = t;
          break;
        }
    lookupCache_.push_back({key, const_cast<std::remove_cv_t<T>*>(found)});
    return found;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    if (destroyPending_) return out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Searches this object, then its children depth first; inactive ones only on request.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (auto* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  /// Searches this object, then its parents.
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls the method of that name on every live component of this object that registered it,
  /// enabled or not; no receiver is required. An inactive or destroyed object hears nothing.
  void sendMessage(std::string_view method, const Arg& arg = {});

 private:
  friend class Engine;
  friend class Component;
  friend class Transform;
  template <class T>
  friend class Handle;
  struct CachedLookup {
    const std::type_info* type;
    void* found;  // a T* of that type, or none
  };
  GameObject(Engine& engine, std::string name, std::uint64_t id);
  void attach(std::unique_ptr<Component> comp);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children()) child->gameObject().collectInChildren<T>(out, includeInactive);
  }

  Engine* engine_;
  std::string name_;
  std::string tag_{kUntagged};
  int layer_ = Layers::Default;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool tornDown_ = false;
  bool keptOnLoad_ = false;  // survives scene loads (a root object)
  std::uint32_t slot_ = 0;
  std::uint64_t id_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<CachedLookup> lookupCache_;  // cleared whenever a component joins or leaves
};

// ---------------------------------------------------------------------------------------------
// Resources and templates

/// Named resources of any type (sprites, clips, texts, settings records). A missing name or a
/// name of another type is none, never a crash.
class Resources {
 public:
  template <class T>
  void add(std::string name, std::shared_ptr<T> value) {
    items_[Key{std::type_index(typeid(T)), std::move(name)}] = std::move(value);
  }
  template <class T>
  std::shared_ptr<T> find(std::string_view name) const {
    auto it = items_.find(Key{std::type_index(typeid(T)), std::string(name)});
    return it == items_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  bool has(std::string_view name) const {
    return find<T>(name) != nullptr;
  }
  void clear() { items_.clear(); }

 private:
  struct Key {
    std::type_index type;
    std::string name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return k.type.hash_code() ^ std::hash<std::string>()(k.name); }
  };
  std::unordered_map<Key, std::shared_ptr<void>, KeyHash> items_;
};

/// Builds a fresh object tree and returns its root.
using TemplateBuilder = std::function<GameObject&(Engine&)>;
/// Builds the objects of a scene.
using SceneBuilder = std::function<void(Engine&)>;

/// Where a system runs among the others within each step of the frame: lower first, and in the
/// order they joined for equal priorities.
namespace SystemPriority {
inline constexpr int Services = 100;   // ad networks, notification pumps, toasts
inline constexpr int Audio = 200;
inline constexpr int Script = 300;     // scripted input of headless runs and tests
inline constexpr int Platform = 400;   // process signals and other app-level watches
inline constexpr int UI = 500;         // pointer routing at the frame's start, the draw list at render
inline constexpr int Window = 600;     // window events; at render the frame, after the UI's draw list
inline constexpr int Game = 700;       // systems of game components: they see this frame's input
inline constexpr int Physics = 800;
inline constexpr int Animation = 900;
}  // namespace SystemPriority

/// A backend that takes part in the frame: input and window events, physics, animation,
/// rendering. Each hook is one step of the frame; within a step systems run by priority. A
/// system may join or leave at any time, from any hook: one that leaves is not called again,
/// one that joins takes part from the next step.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void beginFrame(Engine&) {}                  // step 1
  virtual void physicsStep(Engine&, double /*dt*/) {}  // step 2, after the physics-step hooks
  virtual void animate(Engine&, double /*dt*/) {}      // step 5
  virtual void render(Engine&) {}                      // step 7
  virtual void sceneUnloaded(Engine&) {}               // step 9, old objects gone
};

// ---------------------------------------------------------------------------------------------
// The engine

class Engine {
 public:
  explicit Engine(std::unique_ptr<Clock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Runs one frame (see the order at the top of this file).
  void tick();
  /// Runs frames until `frames` have passed or quit() was called.
  void run(std::int64_t frames);
  void quit() { quitRequested_ = true; }
  /// Tears the scene down now (onDisable, then onDestroy, for every object), while the
  /// systems and services that components talk to still exist. The destructor does it too.
  void shutdown();
  bool quitRequested() const { return quitRequested_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  /// Sets the clocks to a state that another run had between two frames, so that the frames
  /// that follow count, step and time out exactly as they did there (a replay of a battle that
  /// began mid-run). Call it between frames.
  void restoreTime(const Time::State& state);
  Clock& clock() { return *clock_; }
  MainThreadDispatcher& dispatcher() { return dispatcher_; }
  Resources& resources() { return resources_; }

  // Objects --------------------------------------------------------------------------------
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  /// Destroys the object and its children at the end of this frame (or after `delay` game
  /// seconds): onDisable, then onDestroy, for every component.
  void destroy(GameObject& object, double delay = 0);
  /// Destroys one component at the end of this frame.
  void destroy(Component& component);
  GameObject* find(std::string_view name) const;  // active objects only
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
  /// The first active, enabled component of type T (or derived from it), in creation order.
  /// The engine keeps an index per looked-up type, so a lookup costs the matches, not a walk of
  /// every component.
  template <class T>
  T* findObjectOfType() const {
    for (const auto& [c, t] : typeIndex<T>().members)
      if (c->isActiveAndEnabled()) return static_cast<T*>(t);
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& [c, t] : typeIndex<T>().members)
      if (c->isActiveAndEnabled()) out.push_back(static_cast<T*>(t));
    return out;
  }
  /// All live objects, in creation order.
  std::vector<GameObject*> objects() const;
  size_t objectCount() const { return objects_.size(); }

  // Scenes ---------------------------------------------------------------------------------
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const;
  /// Loads a scene in single mode at the end of this frame; an unknown name is an error line.
  void loadScene(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }
  /// Keeps an object with everything below it through later scene loads (the run's services);
  /// shutdown still tears it down. Only a root object can be kept: for a child it is an error
  /// line and nothing else.
  void dontDestroyOnLoad(GameObject& object);
  /// Raised when the old scene is gone and the new one's builder is about to run.
  Event<const std::string&> sceneBuilding;
  /// Raised after a scene's objects were built and woken.
  Event<const std::string&> sceneLoaded;

  // Templates ------------------------------------------------------------------------------
  void registerTemplate(std::string name, TemplateBuilder builder);
  bool hasTemplate(std::string_view name) const;
  /// A fresh object tree of the template; none (with a warning line) for an unknown name.
  GameObject* instantiate(std::string_view name, Transform* parent = nullptr);
  GameObject* instantiate(std::string_view name, Vec3 position, Quat rotation, Transform* parent = nullptr);

  /// Runs `build` as one batch: the awake and onEnable hooks of everything it adds run when it
  /// returns, in creation order, so that builders can set fields first.
  template <class F>
  decltype(auto) build(F&& fn) {
    BuildScope scope(*this);
    return fn();
  }

  // Systems and the application ------------------------------------------------------------
  /// Adds a system at a priority (see SystemPriority); adding one that is there already moves it.
  void addSystem(EngineSystem& system, int priority);
  void removeSystem(EngineSystem& system);
  bool hasSystem(const EngineSystem& system) const;
  /// A collider entered a trigger (or a trigger entered it): the active, enabled components of
  /// `receiver` hear it through their trigger-enter hook. Components added by a hook wait for
  /// the next entry.
  void sendTriggerEnter(GameObject& receiver, Collider& other);
  /// The app went to the background (true) or came back (false): every component hears it.
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }
  /// Raised after the pause hooks with the new state.
  Event<bool> applicationPauseChanged;

  /// The number of pending delayed calls and running routines (tests, benchmarks).
  size_t pendingDelayedCalls() const;
  size_t runningRoutines() const;

 private:
  friend class Component;
  friend class GameObject;
  friend class Transform;
  template <class T>
  friend class Handle;
  struct DelayedCall;
  struct Scheduler;
  /// One entry of the handle table: what lives at an index now, and how often it was reused.
  struct Slot {
    GameObject* object = nullptr;
    Component* component = nullptr;
    std::uint32_t generation = 1;
  };
  /// The components that are of one looked-up type, in creation order, kept up to date lazily.
  struct TypeIndex {
    void* (*cast)(Component*) = nullptr;          // the component as a T*, or none
    std::vector<std::pair<Component*, void*>> members;
    std::uint64_t scannedTo = 0;                  // creation order of the last component looked at
  };
  struct SystemEntry {
    EngineSystem* system;
    int priority;
    std::uint64_t seq;
  };
  struct BuildScope {
    explicit BuildScope(Engine& e);
    ~BuildScope();
    Engine& engine;
  };

  template <class T>
  const TypeIndex& typeIndex() const {
    auto [it, added] = typeIndexes_.try_emplace(std::type_index(typeid(T)));
    if (added) it->second.cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    catchUp(it->second);
    return it->second;
  }
  void catchUp(TypeIndex& index) const;
  std::uint32_t allocateSlot(GameObject* object, Component* component);
  void releaseSlot(std::uint32_t slot);
  void markDestroyed(GameObject& o);
  void markDestroyed(Component& c);
  void abandonSince(size_t firstObject);
  void tearDown(GameObject& o);
  void registerComponent(Component& c);
  void wake(Component& c);
  void activateTree(GameObject& o);
  void deactivateTree(GameObject& o);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void runPendingStarts();
  void physicsSteps();
  void runDelayedCalls();
  void finishFrame();
  /// Destroys every object; a scene load spares the objects kept by dontDestroyOnLoad.
  void destroyEverything(bool spareKept = false);
  void tearDownComponent(Component& c);
  void applySceneLoad();
  void pruneDeadObjects();
  void callHook(Component& c, void (Component::*hook)(), const char* hookName);
  void forEachSystem(const char* step, const std::function<void(EngineSystem&)>& fn);
  void parentChanged(GameObject& o, bool wasActive);

  std::unique_ptr<Clock> clock_;
  Time time_;
  MainThreadDispatcher dispatcher_;
  Resources resources_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // live components in creation order
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingWake_;
  int buildDepth_ = 0;
  std::uint64_t nextObjectId_ = 1;
  std::uint64_t nextComponentOrder_ = 1;
  std::vector<SystemEntry> systems_;   // sorted by priority, then joining order
  std::vector<SystemEntry> systemWalk_;  // the copy a step walks, kept to spare an allocation
  bool walkingSystems_ = false;
  std::uint64_t nextSystemSeq_ = 1;
  std::vector<Slot> slots_{Slot{}};    // index 0 is never used: an empty handle
  std::vector<std::uint32_t> freeSlots_;
  mutable std::unordered_map<std::type_index, TypeIndex> typeIndexes_;
  std::unordered_map<std::string, SceneBuilder> scenes_;
  std::unordered_map<std::string, TemplateBuilder> templates_;
  std::string activeScene_;
  std::string pendingScene_;
  bool scenePending_ = false;
  bool quitRequested_ = false;
  bool applicationPaused_ = false;
  bool anyDestroyPending_ = false;
  std::vector<std::pair<double, Handle<GameObject>>> timedDestroys_;
  std::unique_ptr<Scheduler> scheduler_;
};

// ---------------------------------------------------------------------------------------------
// Handles

/// A reference to a scene object or a component that may outlive the current call: an index
/// into the engine's table and the generation of that entry. It turns empty the moment its
/// target is destroyed, and never points at whatever later reuses the entry.
///
/// Warning: a handle must not outlive its engine.
template <class T>
class Handle {
  // A member may be a handle of a type declared but not yet defined: nothing here needs T
  // complete until the handle is made or resolved.
  static constexpr bool kObject = std::is_same_v<std::remove_cv_t<T>, GameObject>;
  static constexpr bool kTransform = std::is_same_v<std::remove_cv_t<T>, Transform>;

 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {
    if (target) *this = Handle(*target);
  }
  Handle(T& target) {
    if constexpr (kObject) {
      engine_ = target.engine_;
      index_ = target.slot_;
    } else if constexpr (kTransform) {
      engine_ = target.owner_->engine_;
      index_ = target.owner_->slot_;
    } else {
      const Component& c = target;
      engine_ = c.object_->engine_;
      index_ = c.slot_;
    }
    generation_ = engine_->slots_[index_].generation;
  }
  /// A handle of a base type from one of a derived type.
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  /// The target, or none once it was destroyed.
  T* get() const {
    static_assert(kObject || kTransform || std::is_base_of_v<Component, T>,
                  "a handle refers to a GameObject, its Transform or a component");
    if (!engine_) return nullptr;
    const Engine::Slot& slot = engine_->slots_[index_];
    if (slot.generation != generation_) return nullptr;
    if constexpr (kObject) {
      return slot.object && !slot.object->destroyPending_ ? slot.object : nullptr;
    } else if constexpr (kTransform) {
      return slot.object && !slot.object->destroyPending_ ? &slot.object->transform_ : nullptr;
    } else {
      return slot.component && !slot.component->destroyed() ? static_cast<T*>(slot.component) : nullptr;
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// Refers to the same target (or both are empty from the start).
  bool operator==(const Handle& other) const {
    return engine_ == other.engine_ && index_ == other.index_ && generation_ == other.generation_;
  }
  bool operator==(const T* target) const { return get() == target; }
  void reset() { *this = Handle(); }

 private:
  Engine* engine_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

inline bool Component::destroyed() const { return destroyed_ || object_->destroyPending_; }

}  // namespace qv
