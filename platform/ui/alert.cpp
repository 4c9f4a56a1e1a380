#include <algorithm>
#include <cmath>

#include "platform/alert.h"
#include "platform/singleton.h"
#include "platform/trace.h"
#include "platform/ui.h"
#include "platform/ui_draw.h"
#include "platform/ui/tree.h"

namespace qv {

// ---------------------------------------------------------------------------------------------
// The process-wide alert

NativeAlert& NativeAlert::instance() {
  if (NativeAlert* a = Singleton<NativeAlert>::get()) return *a;
  return Singleton<NativeAlert>::emplace<ModalAlert>();
}

void NativeAlert::install(std::unique_ptr<NativeAlert> alert) { Singleton<NativeAlert>::set(std::move(alert)); }

NativeAlert* NativeAlert::installed() { return Singleton<NativeAlert>::get(); }

// ---------------------------------------------------------------------------------------------
// Showing and pressing

namespace {
constexpr const char* kBackHint = "Press Esc to close";
}

void ModalAlert::show(const std::string& title, const std::string& message, const std::string& okText,
                      const std::string& cancelText, std::function<void()> onOk, std::function<void()> onCancel) {
  Entry e;
  e.title = title;
  e.message = message;
  // As on phones: the positive button on the right.
  if (!cancelText.empty()) e.buttons.push_back({cancelText, std::move(onCancel), false});
  if (!okText.empty()) e.buttons.push_back({okText, std::move(onOk), true});
  stack_.push_back(std::move(e));
  pressedButton_ = pressedPointer_ = -1;
  // The show line of --trace is written by the game's alert call, which knows the buttons' order.
  onShown(stack_.back());
}

bool ModalAlert::pressButton(std::string_view text) {
  if (stack_.empty()) return false;
  const auto& buttons = stack_.back().buttons;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].text == text) {
      press(i);
      return true;
    }
  return false;
}

void ModalAlert::press(size_t index) {
  Entry e = std::move(stack_.back());
  stack_.pop_back();
  pressedButton_ = pressedPointer_ = -1;
  Button pressed = std::move(e.buttons[index]);
  trace::emit("alert", {{"pressed", pressed.text}});
  onPressed(e, pressed.text);
  if (pressed.action) pressed.action();
}

bool ModalAlert::back() {
  if (stack_.empty()) return false;
  if (stack_.back().buttons.empty()) {
    Entry e = std::move(stack_.back());
    stack_.pop_back();
    pressedButton_ = pressedPointer_ = -1;
    trace::emit("alert", {{"closed", std::string("back")}});
    onPressed(e, "");
  }
  return true;
}

void ModalAlert::dismissAll() {
  while (!stack_.empty()) {
    Entry e = std::move(stack_.back());
    stack_.pop_back();
    onPressed(e, "");
  }
  pressedButton_ = pressedPointer_ = -1;
}

// ---------------------------------------------------------------------------------------------
// The dialog

ModalAlert::Layout ModalAlert::layout(Vec2 screen, const TextMetrics& metrics) const {
  Layout l;
  const Entry* e = top();
  if (!e) return l;
  const float s = Canvas::scaleFor(screen, 0.5f);
  l.scale = s;
  auto px = [s](float units) { return static_cast<int>(std::lround(units * s)); };
  l.titlePx = std::max(1, px(36));
  l.messagePx = std::max(1, px(26));
  l.buttonPx = std::max(1, px(26));
  l.hintPx = std::max(1, px(20));
  const float pad = 40 * s, gap = 20 * s, buttonH = 72 * s, buttonGap = 24 * s;
  const float width = std::min(760 * s, screen.x - 64 * s);
  const float inner = width - 2 * pad;

  auto blockHeight = [&](const std::string& text, int size, bool bold) {
    if (text.empty()) return 0.0f;
    const auto lines = wrapText(text, inner, metrics, size, bold);
    return static_cast<float>(lines.size()) * metrics.lineHeight(size, bold);
  };
  const float titleH = blockHeight(e->title, l.titlePx, true);
  const float messageH = blockHeight(e->message, l.messagePx, false);

  std::vector<float> widths;
  float rowWidth = 0;
  for (const auto& b : e->buttons) {
    widths.push_back(std::max(180 * s, metrics.width(b.text, l.buttonPx, true) + 48 * s));
    rowWidth += widths.back();
  }
  if (widths.size() > 1) rowWidth += buttonGap * static_cast<float>(widths.size() - 1);
  const bool stacked = rowWidth > inner;
  const float buttonsH =
      e->buttons.empty() ? metrics.lineHeight(l.hintPx, false)
      : stacked ? buttonH * static_cast<float>(widths.size()) + buttonGap * static_cast<float>(widths.size() - 1)
                : buttonH;

  float height = pad + titleH + messageH + buttonsH + pad;
  if (titleH > 0 && messageH > 0) height += gap;
  if (titleH > 0 || messageH > 0) height += 2 * gap;
  l.panel = {std::round((screen.x - width) * 0.5f), std::round((screen.y - height) * 0.5f), std::round(width),
             std::round(height)};

  float cursor = l.panel.yMax() - pad;  // from the top down
  l.title = {l.panel.x + pad, cursor - titleH, inner, titleH};
  cursor -= titleH + (titleH > 0 && messageH > 0 ? gap : 0);
  l.message = {l.panel.x + pad, cursor - messageH, inner, messageH};
  if (e->buttons.empty()) {
    l.hint = {l.panel.x + pad, l.panel.y + pad, inner, buttonsH};
  } else if (stacked) {
    for (size_t i = 0; i < e->buttons.size(); ++i)  // the ok button (last) on top
      l.buttons.push_back(
          {l.panel.x + pad, l.panel.y + pad + static_cast<float>(i) * (buttonH + buttonGap), inner, buttonH});
  } else {
    float x = l.panel.center().x - rowWidth * 0.5f;
    for (float w : widths) {
      l.buttons.push_back({std::round(x), l.panel.y + pad, std::round(w), buttonH});
      x += w + buttonGap;
    }
  }
  // A label wider than its button (a stacked one) gets a smaller size.
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    const float room = l.buttons[i].width - 32 * s;
    const float w = metrics.width(e->buttons[i].text, l.buttonPx, true);
    const int fitted = w > room && w > 0 ? static_cast<int>(std::floor(l.buttonPx * room / w)) : l.buttonPx;
    l.buttonTextPx.push_back(std::max(1, fitted));
  }
  return l;
}

namespace {
constexpr const char* kPanelSprite = "panel";
const char* buttonSprite(bool primary) { return primary ? "button-primary" : "button-secondary"; }
}  // namespace

void ModalAlert::emit(UiDrawBuilder& out, Vec2 screen, const Resources& resources) const {
  const Entry* e = top();
  if (!e) return;
  const Layout l = layout(screen, out.metrics());
  const Vec2 borders{l.scale, l.scale};
  out.quad({0, 0, screen.x, screen.y}, nullptr, {0, 0, 1, 1}, Color::hex(0x0b0c1c, 0.62f));
  auto sprite = [&](const char* name) -> std::shared_ptr<const Sprite> { return resources.find<Sprite>(name); };
  if (auto panel = sprite(kPanelSprite))
    ui_detail::emitSprite(out, l.panel, panel, Image::Type::Sliced, Color::white(), borders);
  else
    out.quad(l.panel, nullptr, {0, 0, 1, 1}, Color::hex(0x26234a));
  const Color shade = Color::hex(0x120a1e, 0.55f);
  out.text(l.title, e->title, l.titlePx, true, TextAnchor::UpperCenter, true, 1, Color::hex(0xffd95a), shade,
           2 * l.scale);
  out.text(l.message, e->message, l.messagePx, false, TextAnchor::UpperCenter, true, 1, Color::hex(0xeeeaf8),
           Color::clear(), 0);
  if (e->buttons.empty())
    out.text(l.hint, kBackHint, l.hintPx, false, TextAnchor::MiddleCenter, false, 1, Color::white().withAlpha(0.55f),
             Color::clear(), 0);
  for (size_t i = 0; i < e->buttons.size() && i < l.buttons.size(); ++i) {
    const Button& b = e->buttons[i];
    const Color tint = static_cast<int>(i) == pressedButton_ ? Color(0.78f, 0.78f, 0.78f) : Color::white();
    if (auto art = sprite(buttonSprite(b.primary)))
      ui_detail::emitSprite(out, l.buttons[i], art, Image::Type::Sliced, tint, borders);
    else
      out.quad(l.buttons[i], nullptr, {0, 0, 1, 1}, Color::hex(b.primary ? 0xf07a34 : 0x3b4782) * tint);
    Rect label = l.buttons[i];
    label.y += 3 * l.scale;  // optical centre: the button's lower lip
    out.text(label, b.text, l.buttonTextPx[i], true, TextAnchor::MiddleCenter, false, 1, Color::white(), shade,
             2 * l.scale);
  }
}

void ModalAlert::addDrawInputs(UiDrawKey& key, const Resources& resources) const {
  const Entry* e = top();
  key.flag(e != nullptr);
  if (!e) return;
  key.text(e->title);
  key.text(e->message);
  key.word(e->buttons.size());
  key.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(pressedButton_)));
  key.sprite(resources.find<Sprite>(kPanelSprite).get());
  for (const Button& b : e->buttons) {
    key.text(b.text);
    key.flag(b.primary);
    key.sprite(resources.find<Sprite>(buttonSprite(b.primary)).get());
  }
}

int ModalAlert::buttonAt(Vec2 position, Vec2 screen, const TextMetrics& metrics) const {
  const Layout l = layout(screen, metrics);
  for (size_t i = 0; i < l.buttons.size(); ++i)
    if (l.buttons[i].contains(position)) return static_cast<int>(i);
  return -1;
}

void ModalAlert::pointerDown(int pointerId, Vec2 position, Vec2 screen, const TextMetrics& metrics) {
  const int i = buttonAt(position, screen, metrics);
  if (i < 0) return;
  pressedButton_ = i;
  pressedPointer_ = pointerId;
}

void ModalAlert::pointerUp(int pointerId, Vec2 position, Vec2 screen, const TextMetrics& metrics) {
  if (pointerId != pressedPointer_) return;
  const int pressed = pressedButton_;
  pressedButton_ = pressedPointer_ = -1;
  if (pressed >= 0 && buttonAt(position, screen, metrics) == pressed) press(static_cast<size_t>(pressed));
}

}  // namespace qv
