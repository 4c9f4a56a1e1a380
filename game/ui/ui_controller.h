// Panels that appear and disappear with an animation. A panel carries a UIController and an
// animator whose controller has the states "Init", "Show" and "Hide" and the bool "isShow";
// a UIControllerStateMachine on those states tells the panel when a show or hide has ended.
// A panel without an animator controller is shown and hidden by activating its object.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace Wux {

/// What happens to a panel's object when a hide ends.
enum class OnHideAction { None = 0, Disable = 1, Destory = 2 };

class UIController : public qv::Component {
 public:
  using Listeners = qv::Callbacks<>;

  UIController();

  OnHideAction onHideAction = OnHideAction::Disable;
  /// Called every time a show ends, and every time a hide ends.
  Listeners m_OnShow;
  Listeners m_OnHide;
  /// Called once, at the next end of a show or a hide.
  Listeners m_DisposableOnShow;
  Listeners m_DisposableOnHide;
  /// The animator of the panel's object, looked up on first use.
  qv::Handle<qv::Animator> m_Animator;
  /// The panel's scale while it is kept at zero for the frame its animator starts in.
  qv::Vec3 m_TempSaveScale{};

  Listeners& onShow() { return m_OnShow; }
  Listeners& onHide() { return m_OnHide; }

  /// Whether the panel is shown or on its way to being shown.
  bool isShow();
  /// Starts showing (true) or hiding (false).
  void setIsShow(bool value);
  /// A show or hide animation is running.
  bool isPlaying();
  /// The animator of the panel's object, or none.
  qv::Animator* animator();

  virtual void Show();
  virtual void Hide();
  /// The end of a show or a hide: by message from the state behaviour, or at once without a
  /// controller.
  virtual void OnShow();
  virtual void OnHide();

  /// Show or hide, with a callback for the end of it; on a panel already in that state and
  /// idle, the callback runs at once.
  void Show(std::function<void()> onShown);
  void Hide(std::function<void()> onHidden);

  /// Makes `panel` an animated panel: a UIController, an animator with `controller` (none: plain
  /// activation), and the state behaviour on its "Init", "Show" and "Hide" states.
  static UIController& attach(qv::GameObject& panel, std::shared_ptr<const qv::AnimatorController> controller,
                              OnHideAction action = OnHideAction::Disable);

  std::string typeName() const override { return "UIController"; }

 private:
  bool wantsShown();
  void showOrHide(bool shown, std::function<void()> callback);
  qv::Routine restoreScaleAtEndOfFrame();
};

/// The state behaviour of an animated panel's states.
class UIControllerStateMachine : public qv::StateBehaviour {
 public:
  /// The normalized time last seen of each state, by its full-path hash.
  std::map<int, float> normalizedTimes;

  void onStateEnter(qv::Animator& animator, const qv::StateInfo& state) override;
  void onStateUpdate(qv::Animator& animator, const qv::StateInfo& state) override;

  /// Waits until the end of the frame, then tells the panel its show or hide has ended.
  static qv::Routine WaitForSendMessage(qv::Handle<UIController> uiController, qv::StateInfo stateInfo);

 private:
  /// The panel of the animator's object; an error line when there is none.
  static UIController* controllerOf(qv::Animator& animator);
};

}  // namespace Wux
