#include "platform/desktop/window.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/render.h"
#include "platform/settings.h"

namespace qv {
namespace {

bool switchOn(const Settings& settings, std::string_view key, bool def) {
  auto value = settings.find(key);
  if (!value) return def;
  return !(*value == "0" || *value == "off" || *value == "false" || *value == "no");
}

/// Under the leak checker the graphics driver stays mapped until the process ends. Otherwise it
/// is unloaded on the way out, and the leaks inside it are reported from an unknown module that
/// tests/lsan.supp cannot name.
void keepGraphicsDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        for (std::string_view part : {"_dri", "gallium", "LLVM", "mesa", "glapi", "GLdispatch", "libEGL", "libGLX"})
          if (name.find(part) != std::string_view::npos) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            break;
          }
        return 0;
      },
      &names);
  // The handles are kept on purpose: with RTLD_NODELETE nothing loaded is ever unmapped.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

DesktopWindow::Options DesktopWindow::optionsFrom(const Settings& settings) {
  Options o;
  o.vsync = switchOn(settings, "render.vsync", true);
  o.overlays = switchOn(settings, "render.overlays", true);
  o.redrawOnChange = switchOn(settings, "render.redraw_on_change", true);
  if (settings.get("render.fxaa", "auto") != "auto")
    o.smoothing = switchOn(settings, "render.fxaa", true) ? GlRenderer::Smoothing::On : GlRenderer::Smoothing::Off;
  o.samples = static_cast<int>(settings.getNumber("render.msaa", 0));
  o.maxFps = settings.getNumber("render.max_fps", 60);
  return o;
}

bool DesktopWindow::displayAvailable() {
  return std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

bool DesktopWindow::open(const std::string& title, const Options& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display found (") + SDL_GetError() + ")";
    return false;
  }
  videoStarted_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  width_ = options.width;
  height_ = options.height;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    close();
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    error = std::string("no OpenGL 3.3 context (") + SDL_GetError() + ")";
    close();
    return false;
  }
  // Where the swap does not wait for the display (refused, as under Xvfb, or turned off), the
  // window keeps the target rate itself.
  const bool swapWaits = options.vsync && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  // Frames that are not drawn wait for the frame's time whatever the swap does (nothing else
  // would hold the loop back), at the target rate or, with no cap, at 60 a second.
  paceDrawn_ = !swapWaits && options.maxFps > 0;
  pacer_.setMaxFps(options.maxFps > 0 ? options.maxFps : 60);
  redrawOnChange_ = options.redrawOnChange;
  keepGraphicsDriverLoaded();
  renderer_ = std::make_unique<GlRenderer>();
  if (!renderer_->init({options.samples, options.smoothing, options.overlays}, error)) {
    error = "the renderer cannot start: " + error;
    close();
    return false;
  }
  int w = 0, h = 0;
  drawableSize(w, h);
  setScreenSize(w, h);
  setScreenReader(&reader_);
  return true;
}

void DesktopWindow::close() {
  if (window_ && gl_) setScreenReader(nullptr);
  renderer_.reset();  // its buffers go while the context is still there
  if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  gl_ = nullptr;
  window_ = nullptr;
  videoStarted_ = false;
}

DesktopWindow::~DesktopWindow() { close(); }

void DesktopWindow::drawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void DesktopWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int DesktopWindow::addEventListener(std::function<void(Engine&, const SDL_Event&)> listener) {
  listeners_.push_back({nextListener_, std::move(listener)});
  return nextListener_++;
}

void DesktopWindow::removeEventListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void DesktopWindow::waitForFrame(bool drawn) {
  if (drawn && !paceDrawn_) return;
  const FramePacer::Clock::duration wait = pacer_.wait(FramePacer::Clock::now());
  if (wait.count() <= 0) return;
  if (drawn) {
    std::this_thread::sleep_for(wait);
    return;
  }
  // Nothing to show: sleep, but wake for input at once. The frame after an event comes early;
  // the schedule stays where it was, so the rate does not drift.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait + std::chrono::microseconds(500)).count();
  if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void DesktopWindow::present() {
  if (!window_) return;
  if (!framePending_) {
    if (frameSkipped_) waitForFrame(false);
    frameSkipped_ = false;
    return;
  }
  framePending_ = false;
  waitForFrame(true);
  SDL_GL_SwapWindow(window_);
}

void DesktopWindow::captureSize(void* self, int& width, int& height) {
  auto* window = static_cast<DesktopWindow*>(self);
  window->drawableSize(width, height);
  if (window->framePending_ || !window->renderer_ || !window->engine_) return;
  window->renderer_->draw(*window->engine_, width, height);
  window->framePending_ = true;
  window->frameSkipped_ = false;
  ++window->framesDrawn_;
}

void DesktopWindow::beginFrame(Engine& engine) {
  present();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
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
        if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_F11 ||
                               (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))))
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
        // The window's pixels may be gone (uncovered, shown again): the next frame is drawn.
        if (renderer_ && (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                          ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
          renderer_->invalidate();
        break;
      default:
        break;
    }
    // By index: a listener may add or remove listeners.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      auto fn = listeners_[i].fn;
      fn(engine, ev);
    }
  }
  // Cameras see the drawable's proportions from the first hook of the frame on.
  int w = 0, h = 0;
  drawableSize(w, h);
  setScreenSize(w, h);
}

void DesktopWindow::render(Engine& engine) {
  if (!renderer_) return;
  engine_ = &engine;
  int w = 0, h = 0;
  drawableSize(w, h);
  if (holdPartial_) {
    const bool held = holdPartial_();
    renderer_->holdKeptFrames(held);
    if (!held) holdPartial_ = {};
  }
  if (redrawOnChange_ && !renderer_->drawIfChanged(engine, w, h)) {
    frameSkipped_ = true;
    ++framesSkipped_;
    return;
  }
  if (!redrawOnChange_) renderer_->draw(engine, w, h);
  framePending_ = true;
  ++framesDrawn_;
}

}  // namespace qv
