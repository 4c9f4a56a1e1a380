#include "game/ui/app_macros.h"

#include "platform/settings.h"

namespace Wux {
namespace {

std::string setting(const char* key) { return qv::Settings::global().get(key); }

}  // namespace

std::string AppMacros::productName() { return setting(kProductNameSetting); }

std::string AppMacros::WUX_FB_SHARE_DESCRIPTION() {
  return productName() + " - can you guess what is in the picture? Thousands of picture puzzles, free to play!";
}

std::string AppMacros::WUX_FB_SHARE_CAPTION() {
  return "Check out this awesome new app!" + productName() + " on the Google Play Store! Its Free!";
}

std::string AppMacros::APP_URL() { return setting(kAppUrlSetting); }
std::string AppMacros::WUX_FB_LEVEL_IMAGE_URL() { return setting(kFbLevelImageUrlSetting); }
std::string AppMacros::WUX_FB_WUX_ICON() { return setting(kFbWuxIconSetting); }
std::string AppMacros::WUX_BANNER() { return setting(kBannerSetting); }
std::string AppMacros::WUX_PRODUCTION_BUILD_URL_IOS() { return setting(kProductionBuildUrlIosSetting); }

}  // namespace Wux
