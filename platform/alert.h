// The modal alert: the process-wide NativeAlert as a dialog that the UI draws over everything.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/native.h"

namespace qv {

class Resources;
class TextMetrics;
class UiDrawBuilder;
class UiDrawKey;

/// The alert as a dialog drawn over everything: a title, a message and up to two buttons on a
/// dimmed screen. Alerts stack: a new one covers the one before, and a press closes the top one.
/// While one is up it takes every pointer, and the back gesture (Escape) is taken too, closing
/// only an alert without buttons. A press closes the alert first and then runs the button's
/// action, so an action may show the next alert.
class ModalAlert : public NativeAlert {
 public:
  struct Button {
    std::string text;
    std::function<void()> action;
    bool primary = false;  // the ok button
  };
  struct Entry {
    std::string title, message;
    std::vector<Button> buttons;  // left to right: cancel, then ok
  };
  /// The dialog's geometry on a screen, in pixels.
  struct Layout {
    Rect panel;
    Rect title, message, hint;
    std::vector<Rect> buttons;      // same order as Entry::buttons
    std::vector<int> buttonTextPx;  // each label's size: smaller where a long one must fit
    int titlePx = 0, messagePx = 0, buttonPx = 0, hintPx = 0;
    float scale = 1;
  };

  void show(const std::string& title, const std::string& message, const std::string& okText,
            const std::string& cancelText, std::function<void()> onOk = {},
            std::function<void()> onCancel = {}) override;
  bool showing() const override { return !stack_.empty(); }

  size_t count() const { return stack_.size(); }
  /// The alert on top, or none.
  const Entry* top() const { return stack_.empty() ? nullptr : &stack_.back(); }
  /// Presses the top alert's button with this text; false when there is none.
  bool pressButton(std::string_view text);
  /// The back gesture: closes a top alert without buttons. True whenever an alert is up (the
  /// gesture goes no further).
  bool back();
  /// Closes every alert without running actions (as if by the back gesture).
  void dismissAll();

  Layout layout(Vec2 screen, const TextMetrics& metrics) const;
  /// The dialog's draw items.
  void emit(UiDrawBuilder& out, Vec2 screen, const Resources& resources) const;
  /// Writes everything emit reads, the screen and the text metrics aside, into the key.
  void addDrawInputs(UiDrawKey& key, const Resources& resources) const;
  /// Pointer routing while an alert is up: a press and release on the same button presses it.
  void pointerDown(int pointerId, Vec2 position, Vec2 screen, const TextMetrics& metrics);
  void pointerUp(int pointerId, Vec2 position, Vec2 screen, const TextMetrics& metrics);

 protected:
  /// Hooks for recording doubles.
  virtual void onShown(const Entry&) {}
  virtual void onPressed(const Entry&, const std::string& /*button*/) {}

 private:
  void press(size_t index);
  int buttonAt(Vec2 position, Vec2 screen, const TextMetrics& metrics) const;
  std::vector<Entry> stack_;
  int pressedButton_ = -1;
  int pressedPointer_ = -1;
};

}  // namespace qv
