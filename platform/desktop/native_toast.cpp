#include "platform/desktop/native_toast.h"

#include <utility>

#include "platform/log.h"
#include "platform/trace.h"
#include "platform/ui.h"

namespace qv {

void Toaster::show(std::string text) {
  logDebug("Toast: " + text);
  trace::emit("toast", {{"text", text}});
  queue_.push_back(std::move(text));
}

void Toaster::beginFrame(Engine& engine) {
  const double now = engine.time().unscaledTime();
  if (!current_.empty() && now - shownAt_ >= kSeconds) {
    current_.clear();
    if (object_) engine.destroy(*object_);
    object_ = nullptr;
  }
  if (current_.empty() && !queue_.empty()) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    shownAt_ = now;
  }
  if (!current_.empty() && !object_) build(engine);
}

void Toaster::sceneUnloaded(Engine&) {
  // The load took the toast with the old scene's objects; the next frame puts it up again.
  object_ = nullptr;
}

void Toaster::build(Engine& engine) {
  GameObject& root = engine.createObject(kObjectName);
  auto& canvas = root.addComponent<Canvas>();
  canvas.sortOrder = 900;  // over the game's screens, under the alert
  auto& group = root.addComponent<CanvasGroup>();
  group.blocksRaycasts = false;

  GameObject& plate = engine.createObject("Plate", &root.transform());
  auto& rect = plate.addComponent<RectTransform>();
  rect.place({0.5f, 0}, {900, 120}, {0, 48}, Vec2{0.5f, 0});
  auto& back = plate.addComponent<Image>();
  back.color = Color::hex(0x120a1e, 0.85f);
  back.raycastTarget = false;

  GameObject& label = engine.createObject("Text", &plate.transform());
  label.addComponent<RectTransform>().stretch({24, 12, 24, 12});
  auto& text = label.addComponent<Text>();
  text.text = current_;
  text.fontSize = 24;
  text.color = Color::hex(0xeeeaf8);
  object_ = &root;
}

}  // namespace qv
