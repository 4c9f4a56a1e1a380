// The game's animated panels: a panel that pops in and shrinks away (the "Panel" controller of
// content/animation), and the loading overlay between scenes.
#pragma once

#include <memory>
#include <string_view>

#include "game/ui/loading_scene.h"
#include "game/ui/ui_controller.h"
#include "platform/animation.h"
#include "platform/engine.h"

namespace qv::content {

/// A controller of content/animation by name, loading that folder on first need; none (with a
/// warning line) when it is not there.
std::shared_ptr<const AnimatorController> uiAnimatorController(Engine& engine, std::string_view name);

/// Makes `panel` a panel that pops in when shown and shrinks away when hidden.
Wux::UIController& animatedPanel(GameObject& panel, Wux::OnHideAction action = Wux::OnHideAction::Disable);

/// The loading overlay under `canvas`: a dark cover with a turning spinner and "Loading...",
/// hidden until its startAnimation().
Wux::LoadingScene& buildLoadingOverlay(Engine& engine, Transform& canvas);

}  // namespace qv::content
