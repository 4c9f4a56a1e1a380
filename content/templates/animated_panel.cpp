#include "content/templates/animated_panel.h"

#include <string>

#include "content/templates/content_folder.h"
#include "content/templates/ui_pieces.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace qv::content {

std::shared_ptr<const AnimatorController> uiAnimatorController(Engine& engine, std::string_view name) {
  Resources& resources = engine.resources();
  if (auto found = resources.find<AnimatorController>(name)) return found;
  loadAnimationFolder(resources, contentFolder() + "/animation");
  if (auto found = resources.find<AnimatorController>(name)) return found;
  logWarning("No animator controller named " + std::string(name) + "; the panel shows without animation");
  return nullptr;
}

Wux::UIController& animatedPanel(GameObject& panel, Wux::OnHideAction action) {
  return Wux::UIController::attach(panel, uiAnimatorController(panel.engine(), "Panel"), action);
}

Wux::LoadingScene& buildLoadingOverlay(Engine& engine, Transform& canvas) {
  return engine.build([&]() -> Wux::LoadingScene& {
    GameObject& root = engine.createObject("LoadingOverlay", &canvas);
    root.setLayer(Layers::UI);
    root.addComponent<RectTransform>().stretch();
    // The cover takes every tap while the next scene loads.
    root.addComponent<Image>().color = Color::hex(0x0e0a1a, 0.92f);

    GameObject& spinner = uiElement(engine, root.transform(), "Spinner", {120, 120}, {0, 40});
    Image& wheel = slicedPlate(spinner, "loading-spinner", Color::hex(0xffd95a));
    wheel.type = Image::Type::Simple;
    wheel.preserveAspect = true;
    wheel.raycastTarget = false;

    GameObject& label = uiElement(engine, root.transform(), "Text", {600, 60}, {0, -80});
    caption(engine, label.transform(), "Loading...", 40);

    auto& loading = root.addComponent<Wux::LoadingScene>();
    auto& animator = root.addComponent<Animator>();
    animator.updateMode = AnimatorUpdateMode::UnscaledTime;
    animator.setController(uiAnimatorController(engine, "Loading"));
    loading.ani = animator;
    root.setActive(false);
    return loading;
  });
}

}  // namespace qv::content
