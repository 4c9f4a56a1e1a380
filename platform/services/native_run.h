// The notification service and the native services of one run of the game, with the engine
// systems that drive them. The program keeps one while it runs; destroying it takes the
// systems out of the engine and the services out of the process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace qv {

class NativeRun {
 public:
  explicit NativeRun(Engine& engine) : engine_(engine) {}
  ~NativeRun();
  NativeRun(const NativeRun&) = delete;
  NativeRun& operator=(const NativeRun&) = delete;

  /// Makes a system that lives as long as this run and adds it to the engine.
  template <class T, class... Args>
  T& addSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    engine_.addSystem(ref, SystemPriority::Services);
    systems_.push_back(std::move(system));
    return ref;
  }
  Engine& engine() { return engine_; }

  /// Shows a short message over the game: the desktop's toast; without one, a debug line and a
  /// "toast" trace line.
  void toast(const std::string& text);
  /// Where toast() shows its messages (a system of this run).
  void setToaster(std::function<void(const std::string&)> show) { toaster_ = std::move(show); }

 private:
  Engine& engine_;
  std::function<void(const std::string&)> toaster_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
};

}  // namespace qv
