#include "platform/desktop/ui_input.h"

#include <SDL.h>

#include <map>

#include "platform/singleton.h"

namespace qv {

namespace {

/// Window points to UI pixels (drawable pixels, y up). Without a window (a test's event) the
/// points are taken as pixels of the UI's screen.
Vec2 toScreen(const UiSystem& ui, Uint32 windowId, float x, float y) {
  SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  const Vec2 screen = ui.screenSize();
  float kx = 1, ky = 1;
  if (window) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww > 0 && wh > 0) {
      kx = screen.x / static_cast<float>(ww);
      ky = screen.y / static_cast<float>(wh);
    }
  }
  return {x * kx, screen.y - y * ky};
}

/// Finger ids as small pointer numbers from 1, for as long as the finger is down.
int fingerPointer(SDL_FingerID finger, bool release) {
  static ProcessValue<std::map<SDL_FingerID, int>> fingers;
  std::map<SDL_FingerID, int>& active = fingers.get();
  auto it = active.find(finger);
  int id = 0;
  if (it != active.end()) {
    id = it->second;
  } else {
    auto taken = [&](int n) {
      for (auto& [f, used] : active)
        if (used == n) return true;
      return false;
    };
    for (id = 1; taken(id); ++id) {
    }
    active[finger] = id;
  }
  if (release) active.erase(finger);
  return id;
}

}  // namespace

void syncUiScreen(UiSystem& ui, SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
  if (w > 0 && h > 0) ui.setScreenSize(w, h);
}

bool feedUiEvent(UiSystem& ui, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
      if (ev.button.button != SDL_BUTTON_LEFT) return true;
      if (ev.type == SDL_MOUSEBUTTONDOWN)
        ui.pointerDown(UiSystem::kMousePointer, toScreen(ui, ev.button.windowID, static_cast<float>(ev.button.x),
                                                         static_cast<float>(ev.button.y)));
      else
        ui.pointerUp(UiSystem::kMousePointer, toScreen(ui, ev.button.windowID, static_cast<float>(ev.button.x),
                                                       static_cast<float>(ev.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return true;
      ui.pointerMove(UiSystem::kMousePointer, toScreen(ui, ev.motion.windowID, static_cast<float>(ev.motion.x),
                                                       static_cast<float>(ev.motion.y)));
      return true;
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return true;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      ui.scroll(toScreen(ui, ev.wheel.windowID, static_cast<float>(mx), static_cast<float>(my)),
                {ev.wheel.preciseX * flip, ev.wheel.preciseY * flip});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      const Vec2 screen = ui.screenSize();
      const Vec2 at{ev.tfinger.x * screen.x, screen.y - ev.tfinger.y * screen.y};
      const int id = fingerPointer(ev.tfinger.fingerId, ev.type == SDL_FINGERUP);
      if (ev.type == SDL_FINGERDOWN)
        ui.pointerDown(id, at);
      else if (ev.type == SDL_FINGERUP)
        ui.pointerUp(id, at);
      else
        ui.pointerMove(id, at);
      return true;
    }
    case SDL_KEYDOWN:
      if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) return ui.back();
      return false;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        if (SDL_Window* window = SDL_GetWindowFromID(ev.window.windowID)) syncUiScreen(ui, window);
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ui.cancelPointers();  // a release we will not see
      return false;
    default:
      return false;
  }
}

}  // namespace qv
