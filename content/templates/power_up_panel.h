// The power-up panel of the level flow, for the older main screen and the level scenes: double
// punch and double kick for 15 coins each ("DoublePunch", "DoubleKick"), the balance with the
// coins screen's button ("Coins"), a rewarded video ("WatchVideo"), "Start" and "Back".
#pragma once

#include "game/battle/power_up_ui.h"
#include "game/ui/in_app_ui.h"
#include "game/ui/loading_scene.h"
#include "platform/engine.h"

namespace qv::content {

/// Builds the panel under `canvas`, hidden, as an animated panel, its buttons wired to the
/// PowerUpUI handlers. `coinsScreen` and `loadingOverlay` may be none and set later (the panel's
/// inAppUi and loadingUI): build them after the panel so that they draw above it.
Wux::PowerUpUI& buildPowerUpPanel(Engine& engine, Transform& canvas, Wux::InAppUI* coinsScreen = nullptr,
                                  Wux::LoadingScene* loadingOverlay = nullptr);

}  // namespace qv::content
