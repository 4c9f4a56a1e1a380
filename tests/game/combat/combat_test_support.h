// Helpers of the combat tests: input fed at the start of a frame, as a backend feeds it.
#pragma once

#include <functional>

#include "platform/engine.h"
#include "platform/input.h"

namespace qv::test {

/// Runs `feed` on the engine's input at step 1 of every frame, where the desktop and the
/// script feed keys, buttons and axes.
class InputFeeder : public EngineSystem {
 public:
  std::function<void(Input&, std::int64_t frame)> feed;
  void beginFrame(Engine& engine) override {
    if (feed) feed(Input::of(engine), engine.time().frameCount());
  }
};

}  // namespace qv::test
