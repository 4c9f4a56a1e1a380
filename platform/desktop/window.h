// The desktop window: SDL2 with an OpenGL 3.3 context, its events, the renderer, and the frame's
// presentation.
#pragma once

#include <cstdint>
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
    /// A frame whose picture would not change is not drawn, and the loop sleeps until the next
    /// frame's time or an event instead (off: every frame is drawn).
    bool redrawOnChange = true;
  };
  /// From the settings "render.vsync", "render.msaa", "render.fxaa" (also "auto"),
  /// "render.overlays", "render.redraw_on_change" ("0", "off", "false" or "no" turn a switch
  /// off) and "render.max_fps".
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

  /// Step 1: shows the previous frame (or, when it was not drawn, waits for the next frame's
  /// time or an event, whichever comes first), then handles the window's events and passes
  /// every event on to the listeners.
  void beginFrame(Engine& engine) override;
  /// Step 7: draws the frame, unless nothing in it changed (redrawOnChange). It is shown at the
  /// start of the next frame, so that routines waiting for the end of the frame can still read
  /// it; a screen capture of a frame that was not drawn draws it first.
  void render(Engine& engine) override;
  /// While `held` says so, every changed frame is drawn whole (the renderer keeps no frame for
  /// partial redraws): for the start, while sprites stream in.
  void holdPartialRedrawsWhile(std::function<bool()> held) { holdPartial_ = std::move(held); }
  /// Shows the drawn frame now, if one waits.
  void present();
  /// Frames drawn and frames left out as unchanged since the window opened.
  std::int64_t framesDrawn() const { return framesDrawn_; }
  std::int64_t framesSkipped() const { return framesSkipped_; }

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
  /// Before the swap: waits for the frame's time (the swap does not wait) or, for a frame that
  /// was not drawn, for the frame's time or an event.
  void waitForFrame(bool drawn);
  /// The screen reader's size query: a capture reads the back buffer, so the frame must be in it.
  static void captureSize(void* self, int& width, int& height);

  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  bool videoStarted_ = false;
  std::unique_ptr<GlRenderer> renderer_;
  GlScreenReader reader_{&DesktopWindow::captureSize, this};
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  int width_ = 1280, height_ = 720;
  bool fullscreen_ = false;
  bool framePending_ = false;
  bool frameSkipped_ = false;  // the last render step drew nothing
  bool redrawOnChange_ = true;
  std::function<bool()> holdPartial_;
  bool paceDrawn_ = false;     // drawn frames keep the rate (the swap does not wait)
  Engine* engine_ = nullptr;   // the engine of the last render step, for a capture's draw
  std::int64_t framesDrawn_ = 0, framesSkipped_ = 0;
  FramePacer pacer_;           // the frame rate: of drawn frames when paceDrawn_, of idle ones always
};

}  // namespace qv
