// Components: enabling, calls by name, routines.
#include <cxxabi.h>

#include <cstdlib>
#include <exception>

#include "platform/core/scheduler.h"

namespace qv {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::name() const { return object_->name(); }

std::string Component::typeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_ || destroyed()) return;
  enabled_ = enabled;
  Engine& e = engine();
  if (!object_->activeInHierarchy() || e.buildDepth_ > 0) return;
  if (enabled) {
    e.wake(*this);
    e.enableComponent(*this);
  } else {
    e.disableComponent(*this);  // routines go on: only deactivation or destruction ends them
  }
}

bool Component::isActiveAndEnabled() const { return hookEnabled_ && !destroyed(); }

void Component::bindMethod(std::string name, std::function<void()> fn) {
  bindMethod(std::move(name), std::function<void(const Arg&)>([f = std::move(fn)](const Arg&) { f(); }));
}

void Component::bindMethod(std::string name, std::function<void(const Arg&)> fn) {
  for (auto& m : methods_) {
    if (m.name == name) {
      m.fn = std::move(fn);
      return;
    }
  }
  methods_.push_back({std::move(name), std::move(fn)});
}

bool Component::hasMethod(std::string_view method) const {
  for (const auto& m : methods_)
    if (m.name == method) return true;
  return false;
}

bool Component::callMethod(std::string_view method, const Arg& arg) {
  if (destroyed()) return false;
  for (const auto& m : methods_) {
    if (m.name != method) continue;
    auto fn = m.fn;  // the method may bind others while it runs
    try {
      fn(arg);
    } catch (const std::exception& e) {
      logError(typeName() + "." + std::string(method) + " on " + name() + " threw: " + e.what());
    } catch (...) {
      logError(typeName() + "." + std::string(method) + " on " + name() + " threw an unknown exception");
    }
    return true;
  }
  return false;
}

void Component::invoke(std::string_view method, double delay) { invokeRepeating(method, delay, 0); }

void Component::invokeRepeating(std::string_view method, double delay, double rate) {
  if (destroyed()) return;  // a destroyed component schedules nothing
  if (!hasMethod(method)) {
    logError("Delayed call " + std::string(method) + " has no method on " + typeName() + " of " + name());
    return;
  }
  engine().scheduler_->schedule(*this, method, delay, rate);
}

void Component::cancelInvoke() { engine().scheduler_->cancel(*this, {}, true); }
void Component::cancelInvoke(std::string_view method) { engine().scheduler_->cancel(*this, method, false); }

bool Component::isInvoking() const {
  for (const auto& c : engine().scheduler_->calls)
    if (c.owner == this && !c.cancelled) return true;
  return false;
}

bool Component::isInvoking(std::string_view method) const {
  for (const auto& c : engine().scheduler_->calls)
    if (c.owner == this && !c.cancelled && c.method == method) return true;
  return false;
}

RoutineId Component::startRoutine(Routine routine, std::string name) {
  if (destroyed()) return 0;  // it is going: nothing of it runs any more
  if (!object_->activeInHierarchy()) {
    logError("Routine " + (name.empty() ? std::string("(unnamed)") : name) + " could not start: " + object_->name() +
             " is inactive");
    return 0;
  }
  return engine().scheduler_->start(*this, std::move(routine), std::move(name));
}

void Component::stopRoutine(std::string_view name) {
  for (auto& task : engine().scheduler_->tasks)
    if (task->owner == this && task->name == name) engine().scheduler_->stop(*task);
}

void Component::stopRoutine(RoutineId id) {
  for (auto& task : engine().scheduler_->tasks)
    if (task->owner == this && task->id == id) engine().scheduler_->stop(*task);
}

void Component::stopAllRoutines() { engine().scheduler_->stopOwned(*this); }

bool Component::isRoutineRunning(std::string_view name) const {
  for (const auto& task : engine().scheduler_->tasks)
    if (task->owner == this && task->name == name && !task->stopped && !task->finished) return true;
  return false;
}

}  // namespace qv
