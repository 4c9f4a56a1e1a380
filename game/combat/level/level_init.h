// The bootstrap of a fight scene: the game settings, the audio player, input manager, screen
// manager and game camera when the scene lacks them, the level music and the first screen.
#pragma once

#include <memory>
#include <string>

#include "game/combat/units/game_settings.h"
#include "platform/engine.h"
#include "platform/math.h"

class LevelInit : public qv::Component {
 public:
  /// The audio player's entry played as music.
  std::string LevelMusic = "Music";
  /// The screen shown at start; empty shows none.
  std::string showMenuAtStart;
  bool playMusic = true;
  /// Make these from the templates "UI", "InputManager", "AudioPlayer" and "GameCamera" when
  /// the scene has none of them.
  bool createUI = false;
  bool createInputManager = false;
  bool createAudioPlayer = false;
  bool createGameCamera = false;
  /// The audio player made here.
  qv::Handle<qv::GameObject> audioplayer;
  /// The "GameSettings" resource, when there is one.
  std::shared_ptr<GameSettings> settings;
  /// The camera made here and where it started.
  qv::Handle<qv::GameObject> camera;
  qv::Vec3 camInitialPos;

  LevelInit();

  /// Loops LevelMusic on a new object "Music" (run by name "PlayMusic"), while the music
  /// switch is on and an audio player was made here.
  void PlayMusic();
  /// Shows showMenuAtStart on the scene's screen manager.
  void ShowMenuAtStart();
  /// Puts the camera made here back at its start and makes it follow `player`.
  void ResetCamera(qv::GameObject& player);

  std::string typeName() const override { return "LevelInit"; }

 protected:
  void awake() override;

 private:
  qv::GameObject* create(const char* templateName, qv::Vec3 at);
};
