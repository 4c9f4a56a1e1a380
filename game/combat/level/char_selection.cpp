/*
 * Turns clicks and directional input into one fighter choice and carries it to the next scene.
 * Both start-up and stepping go through SelectPortrait, which keeps a single portrait marked and
 * reports it through onFighterChosen. The choice itself is stored in the portraits' Selected
 * flags, so selected() and step() search for it. Continuing schedules LoadLevel by its bound name.
 */
#include "game/combat/level/char_selection.h"

#include "game/combat/audio/global_audio_player.h"
#include "game/combat/level/ui_char_selection_portrait.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/input_manager.h"
#include "platform/input.h"
#include "platform/log.h"

namespace {
constexpr float kExitFade = 0.5f;
}

CharSelection::CharSelection() {
  bindMethod("LoadLevel", [this] { engine().loadScene(loadLevelOnExit); });
}

// The input event is shared by the class and the listener captures this component, so onDisable
// has to take it off again.
void CharSelection::onEnable() {
  if (qv::GameObject* button = ContinueButton.get()) button->setActive(false);
  listener_ = InputManager::onInputEvent.add([this](qv::Vec2 dir) { onMove(dir); });
}

void CharSelection::onDisable() { InputManager::onInputEvent.remove(listener_); }

void CharSelection::start() {
  if (portraits.empty())
    for (auto* p : gameObject().getComponentsInChildren<UICharSelectionPortrait>(true)) portraits.emplace_back(p);
  // With a keyboard or joypad the first portrait is chosen at once, so Return works without a move
  // first. With neither, the continue button stays hidden until a portrait is chosen.
  const auto* input = engine().findObjectOfType<InputManager>();
  if (input && (input->UseKeyboardInput || input->UseJoypadInput) && !portraits.empty())
    if (auto* first = portraits.front().get()) SelectPortrait(*first);
}

void CharSelection::update() {
  if (qv::Input::of(engine()).keyDown(qv::Key::Return) && selected()) OnContinue();
}

void CharSelection::SelectPortrait(UICharSelectionPortrait& portrait) {
  for (const auto& p : portraits)
    if (auto* each = p.get()) each->setSelected(false);
  portrait.setSelected(true);
  GlobalAudioPlayer::PlaySFX(portrait.PlaySFXOnClick);
  if (onFighterChosen) onFighterChosen(portrait.PlayerPrefab, portrait.HUDPortrait);
  if (qv::GameObject* button = ContinueButton.get()) button->setActive(true);
}

UICharSelectionPortrait* CharSelection::selected() const {
  for (const auto& p : portraits)
    if (auto* each = p.get(); each && each->Selected) return each;
  return nullptr;
}

// One push gives one step: a held direction is ignored until an event with x exactly 0 arrives.
void CharSelection::onMove(qv::Vec2 dir) {
  if (dir.x == 0) {
    released_ = true;
    return;
  }
  if (!released_) return;
  released_ = false;
  step(dir.x < 0 ? -1 : 1);
}

// Steps over the portraits that still exist, so a lost handle leaves no gap. With three live and
// the last chosen, a step right gives 3, is cut back to 2 and equals the current index, so nothing
// is selected or played again.
void CharSelection::step(int by) {
  std::vector<UICharSelectionPortrait*> live;
  int current = -1;
  for (const auto& p : portraits)
    if (auto* each = p.get()) {
      if (each->Selected) current = static_cast<int>(live.size());
      live.push_back(each);
    }
  if (live.empty()) return;
  // Without a choice either way starts at the first; the ends stop the walk.
  int next = current < 0 ? 0 : current + by;
  if (next < 0) next = 0;
  if (next >= static_cast<int>(live.size())) next = static_cast<int>(live.size()) - 1;
  if (next != current) SelectPortrait(*live[static_cast<size_t>(next)]);
}

void CharSelection::OnContinue() {
  GlobalAudioPlayer::PlaySFX(ContinueButtonSFXOnClick);
  if (loadLevelOnExit.empty()) {
    qv::logDebug("please define a level to load on character selection screen exit");
    return;
  }
  auto* ui = engine().findObjectOfType<UIManager>();
  if (!ui) return;
  // The fade and the delayed load share kExitFade, so change them together. A missing fader does
  // not hold back the load.
  if (UIFader* fader = ui->UI_fader.get()) fader->Fade(UIFader::FADE::FadeOut, kExitFade, 0);
  invoke("LoadLevel", kExitFade);
}
