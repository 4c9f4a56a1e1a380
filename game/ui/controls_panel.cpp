#include "game/ui/controls_panel.h"

#include "platform/input.h"
#include "platform/log.h"

namespace {

constexpr int kPadSouth = 0, kPadEast = 1, kPadUp = 10, kPadDown = 11;

const qv::Color kRowColor = qv::Color::hex(0x3b4a8c);
const qv::Color kSelectedColor = qv::Color::hex(0xe0482b);
const qv::Color kWaitingColor = qv::Color::hex(0xf0a020);

qv::Text* textOf(qv::GameObject& row, std::string_view name) {
  qv::Transform* t = row.transform().find(name);
  return t ? t->gameObject().getComponent<qv::Text>() : nullptr;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : "  ") + p;
  return s.empty() ? "-" : s;
}

}  // namespace

void ControlsPanel::start() {
  bindings_ = KeyBindings::current();
  if (!closeTarget) closeTarget = &gameObject();
  for (int r = 0; r < kRows; ++r) {
    const char* name = r < KeyBindings::ActionCount ? kRowNames[static_cast<size_t>(r)] : r == KeyBindings::ActionCount ? kReset : kBack;
    qv::Transform* t = transform().find(name);
    if (!t) {
      qv::logError(std::string("ControlsPanel: no row ") + name + " on " + gameObject().name());
      continue;
    }
    rows_[static_cast<size_t>(r)] = &t->gameObject();
    if (auto* b = t->gameObject().getComponent<qv::Button>()) b->onClick.add([this, r] { choose(r); });
  }
  refresh();
}

void ControlsPanel::choose(int row) {
  if (row < 0 || row >= kRows) return;
  selected_ = row;
  if (row < KeyBindings::ActionCount) {
    waiting_ = true;
    // The press that chose the row is not the key to bind.
    waitingSince_ = engine().time().frameCount();
  } else if (row == KeyBindings::ActionCount) {
    waiting_ = false;
    KeyBindings::resetSaved();
    bindings_ = KeyBindings::current();
  } else {
    close();
    return;
  }
  refresh();
}

void ControlsPanel::close() {
  if (onClose) onClose();
  if (qv::GameObject* target = closeTarget.get()) engine().destroy(*target);
}

void ControlsPanel::update() {
  if (waiting_) {
    if (engine().time().frameCount() > waitingSince_) bindFromInput();
  } else {
    navigate();
  }
}

void ControlsPanel::bindFromInput() {
  const qv::Input& input = qv::Input::of(engine());
  const auto action = static_cast<KeyBindings::Action>(selected_);
  if (input.keyDown(qv::Key::Escape)) {
    waiting_ = false;
    refresh();
    return;
  }
  for (int k = 1; k < static_cast<int>(qv::Key::Count); ++k) {
    const auto key = static_cast<qv::Key>(k);
    if (key == qv::Key::Escape || !input.keyDown(key)) continue;
    bindings_.rebindKey(action, key);
    bindings_.save();
    waiting_ = false;
    refresh();
    return;
  }
  for (int b = 0; b < qv::Input::kJoystickButtons; ++b) {
    if (!input.joystickButtonDown(b)) continue;
    bindings_.rebindPad(action, b);
    bindings_.save();
    waiting_ = false;
    refresh();
    return;
  }
}

void ControlsPanel::navigate() {
  const qv::Input& input = qv::Input::of(engine());
  int step = 0;
  if (input.keyDown(qv::Key::Up) || input.joystickButtonDown(kPadUp)) step = -1;
  if (input.keyDown(qv::Key::Down) || input.joystickButtonDown(kPadDown)) step = 1;
  const float y = input.axis(qv::kAxisJoypadUpDown);
  const int stick = y > 0.5f ? -1 : y < -0.5f ? 1 : 0;
  if (stick != 0 && stick != stickStep_) step = stick;
  stickStep_ = stick;
  if (step != 0) {
    selected_ = (selected_ + step + kRows) % kRows;
    refresh();
  }
  if (input.keyDown(qv::Key::Return) || input.joystickButtonDown(kPadSouth)) {
    choose(selected_);
    return;
  }
  if (input.keyDown(qv::Key::Escape) || input.joystickButtonDown(kPadEast)) close();
}

void ControlsPanel::refresh() {
  for (int r = 0; r < kRows; ++r) {
    qv::GameObject* row = rows_[static_cast<size_t>(r)].get();
    if (!row) continue;
    if (auto* image = row->getComponent<qv::Image>())
      image->color = r == selected_ ? (waiting_ ? kWaitingColor : kSelectedColor) : kRowColor;
    if (r >= KeyBindings::ActionCount) continue;
    const auto action = static_cast<KeyBindings::Action>(r);
    std::vector<std::string> keys, pads;
    for (qv::Key k : bindings_.keys(action)) keys.push_back(KeyBindings::keyLabel(k));
    for (int b : bindings_.pad(action)) pads.push_back(KeyBindings::padLabel(b));
    if (qv::Text* t = textOf(*row, "Keys")) t->text = waiting_ && r == selected_ ? kWaitingText : joined(keys);
    if (qv::Text* t = textOf(*row, "Pad")) t->text = waiting_ && r == selected_ ? "" : joined(pads);
  }
}
