// The framework's shared texts and small enumerations: notification texts and rewards, share
// texts and links, and the vocabulary of its listener interfaces.
#pragma once

#include <string>

namespace Wux {

class AppMacros {
 public:
  /// Coins paid by the come-back notification.
  static constexpr int FREE_STRUCK_COINS = 50;
  /// Coins named by the wallet-full notification text.
  static constexpr int FREE_COIN_WALLET = 25;

  static inline const std::string WUX_FB_IMAGE_HELP_MESSAGE = "Help me solve this puzzle!";
  static inline const std::string OK = "OK";
  static inline const std::string ERROR = "Error";
  static inline const std::string LOCAL_NOTIF_DAILY_RWD_TEXT = "Tap here to claim your daily reward(Free Coins)!.";
  static inline const std::string LOCAL_RWD_EXP_NOTIF_TEXT = "Your daily reward has expired!";
  static inline const std::string LOCAL_COMEBACK_NOTIF_TEXT =
      "Tap here to collect your " + std::to_string(FREE_STRUCK_COINS) + " free coins.";
  static inline const std::string LOCAL_NOTIF_TEXT = "Exciting quests are waiting for you.";
  static inline const std::string LOCAL_TXT_STRUCK_TITLE = "Struck?";
  static inline const std::string LOCAL_COIN_WALLET_FULL_TITLE = "Free Coins! ;) :)";
  static inline const std::string LOCAL_COIN_WALLET_FULL_MSG =
      "Tap here to collect " + std::to_string(FREE_COIN_WALLET) + " Coins.";
  static inline const std::string PLAYER_REVIVED = "Injured player has been healed! You can now use it to fight!";
  static inline const std::string Congratulations = "Congratulations!";

  // Texts made from the product name and links from the build's settings. They are read when
  // asked for, since the settings file is loaded after static initialisation.

  /// The build setting with the product name (the app's metadata).
  static constexpr const char* kProductNameSetting = "app.product_name";
  /// The build setting with the app's store-page link.
  static constexpr const char* kAppUrlSetting = "app.store_url";
  static constexpr const char* kFbLevelImageUrlSetting = "links.fb_level_image_url";
  static constexpr const char* kFbWuxIconSetting = "links.fb_wux_icon";
  static constexpr const char* kBannerSetting = "links.banner";
  static constexpr const char* kProductionBuildUrlIosSetting = "links.production_build_url_ios";

  /// The product name from the settings; "" when the build has none.
  static std::string productName();
  /// The product name followed by a promotional sentence.
  static std::string WUX_FB_SHARE_DESCRIPTION();
  static std::string WUX_FB_SHARE_CAPTION();
  /// The app's store-page link (the text of the link share); "" when the build has none.
  static std::string APP_URL();
  static std::string WUX_FB_LEVEL_IMAGE_URL();
  static std::string WUX_FB_WUX_ICON();
  static std::string WUX_BANNER();
  static std::string WUX_PRODUCTION_BUILD_URL_IOS();

  /// Kinds of local notification; the number is part of the analytics event of an opened one.
  enum class NotifType { DailyRwd = 0, ComeBack = 1, RwdExpire = 2, CoinWallet = 3, General = 4, Push = 5, PlayerHealed = 6 };

  /// Tasks reported to a WuxDelegate. The other kinds of the framework have no use here.
  enum class WuxTasks { WUXTASKFBPhotoShare = 4 };

  enum class FBActions { FBActionNone = 0, FBActionShare = 1, FBActionLevelUp = 2 };

  enum class QuestType {
    facebookShare = 0,
    twitterShare = 1,
    sendFeedback = 2,
    solveWithoutHint = 3,
    hintRemoveLetters = 4,
    hintExposeLetters = 5,
    hintSolve = 6,
    hintShowFirstP = 7,
    hintShowSecondP = 8,
    watchVideoAd = 9,
    ClaimDailyReward = 10,
    ClaimDailyRewardFor5Days = 11,
  };

  /// The buttons of an alert as a WuxAlertDelegate hears them.
  enum class WUXALERT { WUXALERTOkButton = 0, WUXALertCancelButton = 1 };
};

}  // namespace Wux
