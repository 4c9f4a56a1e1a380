// Short messages shown over the game for a few seconds (a shared link, notifications that
// came while the game was closed). They stay up across scene loads and take no pointers.
#pragma once

#include <deque>
#include <string>

#include "platform/engine.h"

namespace qv {

class Toaster : public EngineSystem {
 public:
  /// Real seconds each message stays up.
  static constexpr double kSeconds = 4.0;
  static constexpr const char* kObjectName = "Toast";

  /// Queues a message; messages show one after the other. Also a debug line and a "toast"
  /// trace line.
  void show(std::string text);
  /// The message on screen, or "" for none.
  const std::string& current() const { return current_; }
  size_t queued() const { return queue_.size(); }

  void beginFrame(Engine& engine) override;
  void sceneUnloaded(Engine& engine) override;

 private:
  void build(Engine& engine);

  std::deque<std::string> queue_;
  std::string current_;
  double shownAt_ = 0;
  GameObject* object_ = nullptr;
};

}  // namespace qv
