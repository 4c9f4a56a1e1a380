// "FL-MainScreen": the main menu with the two portraits, the fighter-selection and settings
// panels, the coins screen and the loading overlay, the roster, and (on its first load in a
// run) the services that live for the whole run.
#pragma once

#include "platform/engine.h"

namespace qv::content {

inline constexpr const char* kMainScreen = "FL-MainScreen";
/// The object that holds the run's services; built once per run and kept through scene loads.
inline constexpr const char* kRunServices = "RunServices";

/// Builds the run's services (analytics, crash reporting, remote values, notifications, ads) on
/// a kept root object, unless an earlier scene of the run did: any first scene may call it.
void placeRunServices(Engine& engine);

void registerMainScreen(Engine& engine);

}  // namespace qv::content
