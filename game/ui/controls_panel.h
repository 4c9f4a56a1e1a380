// The controls page: each action with its keys and pad buttons. Choosing an action (a click, or
// the arrows and Return, or the pad's d-pad or stick and its south button) and then pressing a
// key or a pad button binds it to that action; an action that had it takes the old one in
// exchange. "Reset" brings back the defaults, "Back" (or Escape, or the pad's east button)
// closes the page. Every change is kept in the store at once.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "game/combat/units/key_bindings.h"
#include "platform/engine.h"
#include "platform/ui.h"

class ControlsPanel : public qv::Component {
 public:
  /// The rows' object names: one per action, then "Reset" and "Back".
  static constexpr std::array<const char*, KeyBindings::ActionCount> kRowNames = {
      "Left", "Right", "Up", "Down", "Punch", "Kick", "Defend", "Jump"};
  static constexpr const char* kReset = "Reset";
  static constexpr const char* kBack = "Back";
  static constexpr int kRows = KeyBindings::ActionCount + 2;
  /// The label of a row that waits for its key.
  static constexpr const char* kWaitingText = "PRESS A KEY OR A BUTTON";

  /// Runs when the page closes; the page's root is destroyed afterwards.
  std::function<void()> onClose;
  /// The object the page destroys when it closes (its own by default).
  qv::Handle<qv::GameObject> closeTarget;

  const KeyBindings& bindings() const { return bindings_; }
  int selected() const { return selected_; }
  bool waiting() const { return waiting_; }

  /// Chooses a row as a click or Return would.
  void choose(int row);
  void close();

  std::string typeName() const override { return "ControlsPanel"; }

 protected:
  void start() override;
  void update() override;

 private:
  void refresh();
  void bindFromInput();
  void navigate();

  KeyBindings bindings_;
  int selected_ = 0;
  bool waiting_ = false;
  std::int64_t waitingSince_ = 0;
  int stickStep_ = 0;  // the stick's last vertical step, so that a push moves one row
  std::array<qv::Handle<qv::GameObject>, kRows> rows_{};
};
