// The training lab's layer: the lab panel with its switches and dummy options, a full-screen
// layer for the overlays (hit volumes, colliders, damage numbers), the frame meter along the
// bottom and the input display on the left. The TrainingLab component on its root fills and
// runs it.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

inline constexpr std::string_view kTrainingLabTemplate = "TrainingLab";

namespace TrainingLabNames {
inline constexpr std::string_view Panel = "LabPanel";
inline constexpr std::string_view Overlays = "LabOverlays";
inline constexpr std::string_view FrameMeter = "FrameMeter";
inline constexpr std::string_view InputDisplay = "InputDisplay";
inline constexpr std::string_view HitVolumes = "HitVolumes";
inline constexpr std::string_view Colliders = "Colliders";
inline constexpr std::string_view DamageNumbers = "DamageNumbers";
inline constexpr std::string_view Meter = "Meter";
inline constexpr std::string_view Inputs = "Inputs";
inline constexpr std::string_view Dummy = "Dummy";
inline constexpr std::string_view RecordDummy = "RecordDummy";
inline constexpr std::string_view ResetPositions = "ResetPositions";
inline constexpr std::string_view CloseLab = "CloseLab";
}  // namespace TrainingLabNames

/// Registers "TrainingLab" (a canvas of its own over the HUD, under the pause overlay).
void registerTrainingLabPanel(Engine& engine);

}  // namespace qv::content
