#include "platform/desktop/window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>

namespace qv {

bool DesktopWindow::displayAvailable() {
  return std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

bool DesktopWindow::open(const std::string& title, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display found (") + SDL_GetError() + ")";
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    error = std::string("no OpenGL 3.3 context (") + SDL_GetError() + ")";
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  return true;
}

DesktopWindow::~DesktopWindow() {
  if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || gl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopWindow::beginFrame(Engine& engine) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    for (auto& listener : listeners_) listener(engine, ev);
    switch (ev.type) {
      case SDL_QUIT:
        engine.quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        engine.setApplicationPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        engine.setApplicationPaused(false);
        break;
      case SDL_KEYDOWN:
        if (ev.key.keysym.sym == SDLK_F11 || (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)))
          toggleFullscreen();
        break;
      case SDL_WINDOWEVENT:
        // A minimised window is the desktop's "app in the background".
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.setApplicationPaused(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) engine.setApplicationPaused(false);
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          width_ = ev.window.data1;
          height_ = ev.window.data2;
        }
        break;
      default:
        break;
    }
  }
}

void DesktopWindow::render(Engine&) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0x1b / 255.0f, 0x1f / 255.0f, 0x3b / 255.0f, 1.0f);  // the menus' night blue
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window_);
}

}  // namespace qv
