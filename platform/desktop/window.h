// The desktop window: SDL2 with an OpenGL 3.3 context, its events, the renderer, and the frame's
// presentation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/gl_capture.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/engine.h"

struct SDL_Window;
union SDL_Event;

namespace qv {

class Settings;

class DesktopWindow : public EngineSystem {
 public:
  struct Options {
    int width = 1280, height = 720;
    bool vsync = true;
    int samples = 0;       // multisampling of the 3D view
    GlRenderer::Smoothing smoothing = GlRenderer::Smoothing::Auto;  // edge smoothing after the 3D view
    bool overlays = true;  // the painters after the 3D view (off: the 3D view alone)
    double maxFps = 60;    // kept by the window itself when the swap does not wait; 0: no cap
  };
  /// From the settings "render.vsync", "render.msaa", "render.fxaa" (also "auto"),
  /// "render.overlays" ("0", "off", "false" or "no" turn a switch off) and "render.max_fps".
  static Options optionsFrom(const Settings& settings);

  DesktopWindow() = default;
  ~DesktopWindow() override;
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  /// Opens a resizable window with its renderer and makes it the screen that captureScreen
  /// reads; false with a one-line reason (no display, no OpenGL 3.3).
  bool open(const std::string& title, const Options& options, std::string& error);
  /// True when a display can be expected: a driver is chosen, or X11 or Wayland is there.
  static bool displayAvailable();

  /// Step 1: shows the previous frame, then handles the window's events and passes every event
  /// on to the listeners.
  void beginFrame(Engine& engine) override;
  /// Step 7: draws the frame. It is shown at the start of the next frame, so that routines
  /// waiting for the end of the frame can still read it.
  void render(Engine& engine) override;
  /// Shows the drawn frame now, if one waits.
  void present();

  /// Every SDL event, after the window has handled its own (quit, resize, fullscreen keys).
  int addEventListener(std::function<void(Engine&, const SDL_Event&)> listener);
  void removeEventListener(int id);

  GlRenderer& renderer() { return *renderer_; }
  /// The SDL window (for the UI's screen size).
  SDL_Window* sdlWindow() const { return window_; }
  /// The window's size in screen coordinates and its drawable in pixels (they differ on
  /// high-density screens).
  int width() const { return width_; }
  int height() const { return height_; }
  void drawableSize(int& width, int& height) const;
  void toggleFullscreen();

 private:
  struct Listener {
    int id;
    std::function<void(Engine&, const SDL_Event&)> fn;
  };
  void close();

  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  bool videoStarted_ = false;
  std::unique_ptr<GlRenderer> renderer_;
  GlScreenReader reader_{[](void* self, int& w, int& h) { static_cast<DesktopWindow*>(self)->drawableSize(w, h); },
                         this};
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  int width_ = 1280, height_ = 720;
  bool fullscreen_ = false;
  bool framePending_ = false;
  FramePacer pacer_;
};

}  // namespace qv
