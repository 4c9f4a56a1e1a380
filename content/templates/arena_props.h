// The fight's objects that are not fighters: the pickups, the hand weapons with their broken
// ends, and the breakable props with their broken copies, built from simple shapes in the
// arena's colours.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace qv::content {

/// A green gourd that heals the player who walks over it.
inline constexpr std::string_view kHealthGourdTemplate = "HealthGourd";
/// A wooden training sword that splinters after a few hits.
inline constexpr std::string_view kBokkenPickupTemplate = "BokkenPickup";
inline constexpr std::string_view kBokkenHandTemplate = "BokkenHand";
inline constexpr std::string_view kBokkenBrokenTemplate = "BokkenBroken";
/// A torch that burns down with every swing, hit or miss.
inline constexpr std::string_view kTorchPickupTemplate = "TorchPickup";
inline constexpr std::string_view kTorchHandTemplate = "TorchHand";
inline constexpr std::string_view kTorchBurntOutTemplate = "TorchBurntOut";
/// A wooden crate that may hold a gourd, and a clay pot that may hold a torch.
inline constexpr std::string_view kWoodenCrateTemplate = "WoodenCrate";
inline constexpr std::string_view kWoodenCrateBrokenTemplate = "WoodenCrateBroken";
inline constexpr std::string_view kClayPotTemplate = "ClayPot";
inline constexpr std::string_view kClayPotBrokenTemplate = "ClayPotBroken";
/// Golden sparkles where something was picked up.
inline constexpr std::string_view kPickupEffectTemplate = "PickupEffect";

/// The names of the sounds these templates play (clips of content/sounds).
namespace prop_sounds {
inline constexpr std::string_view kPickup = "pickup";
inline constexpr std::string_view kHeal = "heal";
inline constexpr std::string_view kCrateBreak = "crate_break";
inline constexpr std::string_view kPotBreak = "pot_break";
inline constexpr std::string_view kWoodSnap = "wood_snap";
inline constexpr std::string_view kTorchOut = "torch_out";
}  // namespace prop_sounds

/// Registers every template above.
void registerArenaProps(Engine& engine);

}  // namespace qv::content
