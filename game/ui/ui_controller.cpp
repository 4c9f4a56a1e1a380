#include "game/ui/ui_controller.h"

#include <utility>

#include "platform/log.h"

namespace Wux {
namespace {

constexpr const char* kIsShow = "isShow";

bool zero(const qv::Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

/// Runs the one-shot listeners of `list` and leaves it empty; listeners added while they run
/// wait for the next call.
void runOnce(UIController::Listeners& list) {
  UIController::Listeners once = std::move(list);
  list = UIController::Listeners();
  once.invoke();
}

}  // namespace

UIController::UIController() {
  bindMethod("OnShow", [this] { OnShow(); });
  bindMethod("OnHide", [this] { OnHide(); });
}

qv::Animator* UIController::animator() {
  if (!m_Animator) m_Animator = gameObject().getComponent<qv::Animator>();
  return m_Animator.get();
}

bool UIController::isShow() {
  qv::Animator* a = animator();
  if (!a || !a->hasController()) return gameObject().activeSelf();
  return a->isInitialized() && a->getBool(kIsShow);
}

void UIController::setIsShow(bool value) {
  qv::Animator* a = animator();
  if (!a || !a->hasController()) {
    gameObject().setActive(value);
    if (value) {
      OnShow();
    } else {
      OnHide();
    }
    return;
  }
  if (a->isInitialized()) a->setBool(kIsShow, value);
}

bool UIController::isPlaying() {
  qv::Animator* a = animator();
  if (!a || !a->isInitialized()) return false;
  const qv::StateInfo state = a->currentState();
  return (state.isName("Show") || state.isName("Hide")) && state.normalizedTime < 1.0f;
}

void UIController::Show() {
  const bool wasActive = gameObject().activeSelf();
  gameObject().setActive(true);
  setIsShow(true);
  if (wasActive || !gameObject().activeInHierarchy()) return;
  // The animator poses the panel from the next frame on: keep it invisible until then.
  qv::Transform& t = transform();
  if (zero(t.localScale)) return;
  m_TempSaveScale = t.localScale;
  t.localScale = qv::Vec3();
  startRoutine(restoreScaleAtEndOfFrame());
}

qv::Routine UIController::restoreScaleAtEndOfFrame() {
  co_await qv::endOfFrame();
  if (zero(m_TempSaveScale)) co_return;
  transform().localScale = m_TempSaveScale;
  m_TempSaveScale = qv::Vec3();
}

void UIController::Hide() { setIsShow(false); }

void UIController::Show(std::function<void()> onShown) { showOrHide(true, std::move(onShown)); }

void UIController::Hide(std::function<void()> onHidden) { showOrHide(false, std::move(onHidden)); }

void UIController::showOrHide(bool shown, std::function<void()> callback) {
  if (isShow() == shown && !isPlaying()) {
    if (callback) callback();
    return;
  }
  if (callback) (shown ? m_DisposableOnShow : m_DisposableOnHide).add(std::move(callback));
  if (shown) {
    Show();
  } else {
    Hide();
  }
}

bool UIController::wantsShown() {
  qv::Animator* a = animator();
  if (!a || !a->hasController()) return gameObject().activeSelf();
  return a->getBool(kIsShow);
}

void UIController::OnShow() {
  m_OnShow.invoke();
  runOnce(m_DisposableOnShow);
}

void UIController::OnHide() {
  if (!wantsShown()) {
    switch (onHideAction) {
      case OnHideAction::Destory:
        engine().destroy(gameObject());
        break;
      case OnHideAction::Disable:
        gameObject().setActive(false);
        break;
      case OnHideAction::None:
        break;
    }
  }
  m_OnHide.invoke();
  runOnce(m_DisposableOnHide);
}

UIController& UIController::attach(qv::GameObject& panel, std::shared_ptr<const qv::AnimatorController> controller,
                                   OnHideAction action) {
  UIController& ui = panel.addComponent<UIController>();
  ui.onHideAction = action;
  if (!controller) return ui;
  qv::Animator& a = panel.addComponent<qv::Animator>();
  a.updateMode = qv::AnimatorUpdateMode::UnscaledTime;
  a.setController(std::move(controller));
  auto machine = std::make_shared<UIControllerStateMachine>();
  for (const char* state : {"Init", "Show", "Hide"}) a.addStateBehaviour(state, machine);
  ui.m_Animator = a;
  return ui;
}

UIController* UIControllerStateMachine::controllerOf(qv::Animator& animator) {
  if (auto* ui = animator.gameObject().getComponent<UIController>()) return ui;
  qv::logError(animator.gameObject().name() + " missing script: UIController");
  return nullptr;
}

void UIControllerStateMachine::onStateEnter(qv::Animator& animator, const qv::StateInfo& state) {
  normalizedTimes[state.fullPathHash] = 0;
  if (!state.isName("Init")) return;
  // A panel that hides by deactivation starts showing once it is active; one that stays
  // active starts hidden.
  if (UIController* ui = controllerOf(animator)) animator.setBool(kIsShow, ui->onHideAction != OnHideAction::None);
}

void UIControllerStateMachine::onStateUpdate(qv::Animator& animator, const qv::StateInfo& state) {
  float& last = normalizedTimes[state.fullPathHash];
  if (last < 1.0f && state.normalizedTime >= 1.0f) {
    if (UIController* ui = controllerOf(animator)) ui->startRoutine(WaitForSendMessage(*ui, state));
  }
  last = state.normalizedTime;
}

qv::Routine UIControllerStateMachine::WaitForSendMessage(qv::Handle<UIController> uiController,
                                                         qv::StateInfo stateInfo) {
  co_await qv::endOfFrame();
  UIController* ui = uiController.get();
  if (!ui) co_return;
  if (stateInfo.isName("Show")) {
    ui->gameObject().sendMessage("OnShow");
  } else if (stateInfo.isName("Hide")) {
    ui->gameObject().sendMessage("OnHide");
  }
}

}  // namespace Wux
