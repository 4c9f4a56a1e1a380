// The game-settings record, found among the engine's resources as "GameSettings": the normal
// time scale (restored after slow motion), the frame rate and the default audio volumes.
#pragma once

#include <memory>
#include <string_view>

#include "platform/engine.h"

struct GameSettings {
  static constexpr std::string_view kResourceName = "GameSettings";

  /// Time scale at level start, and the one restored after slow motion.
  float timeScale = 1.0f;
  int framerate = 60;
  bool showFPSCounter = false;
  float MusicVolume = 0.7f;
  float SFXVolume = 0.9f;

  /// The engine's "GameSettings" resource, or none.
  static std::shared_ptr<GameSettings> find(qv::Engine& engine) {
    return engine.resources().find<GameSettings>(kResourceName);
  }
};
