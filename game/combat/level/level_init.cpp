/*
 * Fills in what a fight scene lacks as the component wakes: the settings give the time scale,
 * absent helper objects are made from templates where their flags allow, then the music is
 * scheduled and the first screen shown. Only objects made here are stored in the audio player and
 * camera handles, so PlayMusic and ResetCamera leave alone those the scene already had.
 */
#include "game/combat/level/level_init.h"

#include "game/combat/audio/audio_player.h"
#include "game/combat/audio/sound_switch.h"
#include "game/combat/camera/camera_follow.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/input_manager.h"

namespace {
constexpr double kMusicDelay = 1.0;
}

// The name must match the one awake passes to invoke, which finds the method by it.
LevelInit::LevelInit() { bindMethod("PlayMusic", [this] { PlayMusic(); }); }

void LevelInit::awake() {
  qv::Engine& e = engine();
  settings = GameSettings::find(e);
  // The frame rate is the platform's (vsync on the desktop, fixed frames headless).
  if (settings) e.time().setTimeScale(settings->timeScale);

  if (!e.findObjectOfType<Strikor::AudioPlayer>() && createAudioPlayer)
    audioplayer = create("AudioPlayer", qv::Vec3::zero());
  if (!e.findObjectOfType<InputManager>() && createInputManager) create("InputManager", qv::Vec3::zero());
  if (!e.findObjectOfType<UIManager>() && createUI) create("UI", qv::Vec3::zero());
  if (!e.findObjectOfType<CameraFollow>() && createGameCamera) {
    camera = create("GameCamera", transform().position());
    if (qv::GameObject* made = camera.get()) camInitialPos = made->transform().position();
  }
  if (playMusic && createAudioPlayer) invoke("PlayMusic", kMusicDelay);
  // Comes after the UI is created, because ShowMenuAtStart looks it up in the scene.
  if (!showMenuAtStart.empty()) ShowMenuAtStart();
}

qv::GameObject* LevelInit::create(const char* templateName, qv::Vec3 at) {
  // Without the template the result is null and the stored handle stays empty, which later users
  // check for.
  if (!engine().hasTemplate(templateName)) return nullptr;
  return engine().instantiate(templateName, at, qv::Quat{});
}

void LevelInit::PlayMusic() {
  if (!musicSwitchOn()) return;
  qv::GameObject* object = audioplayer.get();
  auto* player = object ? object->getComponentInChildren<Strikor::AudioPlayer>(true) : nullptr;
  if (player) player->playMusic(LevelMusic);
}

void LevelInit::ShowMenuAtStart() {
  if (auto* ui = engine().findObjectOfType<UIManager>()) ui->ShowMenu(showMenuAtStart, true);
}

void LevelInit::ResetCamera(qv::GameObject& player) {
  qv::GameObject* made = camera.get();
  if (!made) return;
  made->transform().setPosition(camInitialPos);
  if (auto* follow = made->getComponent<CameraFollow>()) follow->target = &player.transform();
}
