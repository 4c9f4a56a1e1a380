// A behaviour on animation states that tells the model when the state is left: the message
// "Ready" goes to the animator's object, the second way (besides the logic's own delayed call)
// by which an action ends.
#pragma once

#include "platform/animation.h"

class StateMachineFunctions : public qv::StateBehaviour {
 public:
  bool NotifyAnimatorOnFinish = false;

  explicit StateMachineFunctions(bool notifyAnimatorOnFinish = false)
      : NotifyAnimatorOnFinish(notifyAnimatorOnFinish) {}

  void onStateExit(qv::Animator& animator, const qv::StateInfo& /*state*/) override {
    if (NotifyAnimatorOnFinish) animator.gameObject().sendMessage("Ready");
  }
};
