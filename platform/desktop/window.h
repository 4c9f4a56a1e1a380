// The desktop window: SDL2 with an OpenGL context, its events, and the frame's presentation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

struct SDL_Window;
union SDL_Event;

namespace qv {

class DesktopWindow : public EngineSystem {
 public:
  DesktopWindow() = default;
  ~DesktopWindow() override;
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  /// Opens a 1280×720 resizable window; false with a one-line reason (no display, no GL).
  bool open(const std::string& title, std::string& error);
  /// True when a display can be expected: a driver is chosen, or X11 or Wayland is there.
  static bool displayAvailable();

  void beginFrame(Engine& engine) override;
  void render(Engine& engine) override;

  int width() const { return width_; }
  int height() const { return height_; }
  void toggleFullscreen();

  /// Hands every SDL event of the frame to a listener too (keyboard and pad input, the UI's
  /// pointer), in the order listeners were added.
  using EventListener = std::function<void(Engine&, const SDL_Event&)>;
  void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }

 private:
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  int width_ = 1280, height_ = 720;
  bool fullscreen_ = false;
  std::vector<EventListener> listeners_;
};

}  // namespace qv
