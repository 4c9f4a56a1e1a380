#include "platform/desktop/sdl_input.h"

#include <SDL.h>

#include "platform/engine.h"

namespace qv {

Key keyFromSdl(int code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

namespace {

int buttonIndex(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_BACK: return 6;
    case SDL_CONTROLLER_BUTTON_START: return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 10;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 13;
    default: return -1;
  }
}

float axisValue(Sint16 raw) { return raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f; }

}  // namespace

void openSdlControllers() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logWarning(std::string("No game controller support: ") + SDL_GetError());
    return;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
}

void feedSdlInput(Engine& engine, const SDL_Event& ev) {
  Input& input = Input::of(engine);
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!ev.key.repeat) input.setKey(keyFromSdl(ev.key.keysym.sym), ev.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_IsGameController(ev.cdevice.which)) SDL_GameControllerOpen(ev.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      input.releaseAll();
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      input.setJoystickButton(buttonIndex(ev.cbutton.button), ev.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) input.setAxis(kAxisJoypadLeftRight, axisValue(ev.caxis.value));
      // SDL's y grows downwards; the game's up is positive.
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) input.setAxis(kAxisJoypadUpDown, -axisValue(ev.caxis.value));
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.releaseAll();
      break;
    default:
      break;
  }
}

}  // namespace qv
