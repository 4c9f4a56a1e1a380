// The banner for the maker's other apps: one app at a time as a looping frame-by-frame
// animation with its name underneath; a tap opens its store link. Each time the banner is
// enabled it moves on to the next usable app of its lists.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace qv {
class Image;
class Text;
}  // namespace qv

namespace Wux {

class CrossPromotionAd : public qv::Component {
 public:
  // Parallel lists: entry i of each describes app i. An entry missing from a shorter list
  // makes that app unusable.
  std::vector<std::string> appNames;
  std::vector<std::string> analyticNames;
  /// Sprite-name stems: frame n of an app is the sprite stem + n in three digits ("ad001").
  std::vector<std::string> filename;
  std::vector<int> totalImages;
  /// Links for the other mobile platform; not read.
  std::vector<std::string> iOSAppUrls;
  std::vector<std::string> androiAppUrls;

  qv::Handle<qv::Image> adImage;
  qv::Handle<qv::Text> lblAppName;

  std::string appUrl;
  std::string analyticsId;
  /// The next frame, counted from 1.
  int counter = 1;
  int currMaxImage = 0;
  std::string currFileName;
  /// The next app to take.
  int currIndex = 0;
  std::string appName;

  /// Takes the next usable app (a link, a stem and frames), cycling through the lists. After a
  /// full pass without one, the last entry stays loaded and the banner shows no picture.
  void updatePromoAd();
  /// The sprite name of the next frame, advancing the counter and looping after the last
  /// frame; "" while no app with frames is loaded.
  std::string imageFile();
  /// The banner's button: logs "PROMO_Ad_" + the app's analytics name and opens its link. An
  /// app without a link ignores the tap.
  void tapOnAd();

  /// Fills the lists from a promoted-apps file ({"apps": [{"name", "analytics", "sprite",
  /// "frames", "ios_url", "android_url"}, ...]}); false, with a warning line and the lists left
  /// as they were, when it cannot be read.
  bool loadApps(const std::string& path);
  /// loadApps on the file's text: false, with the reason and the lists left as they were, for
  /// text that is not a JSON object with a list "apps".
  bool readApps(std::string_view text, std::string& error);

  std::string typeName() const override { return "CrossPromotionAd"; }

 protected:
  void onEnable() override;
  void update() override;

 private:
  void loadEntry(size_t i);
  std::set<std::string> missingSprites_;  // warned about once each
};

}  // namespace Wux
