// The rewarded video asked for by a button that is always on screen (the older menu's video
// button, the power-up panel's): played when one is loaded, otherwise the player is told so
// instead of a tap that does nothing.
#pragma once

namespace Wux {

/// VantroAdsManager::showRewardedVideo(); when no video was loaded, an alert with
/// Constants::TXT_NO_VIDEO follows. True when a video was loaded.
bool playRewardedVideo();

}  // namespace Wux
