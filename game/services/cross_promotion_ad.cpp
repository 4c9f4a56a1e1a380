#include "game/services/cross_promotion_ad.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/services/analytics_manager.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/native_services.h"
#include "platform/ui.h"

namespace Wux {
namespace {

template <class T>
T entryOf(const std::vector<T>& list, size_t i) {
  return i < list.size() ? list[i] : T{};
}

}  // namespace

void CrossPromotionAd::onEnable() { updatePromoAd(); }

void CrossPromotionAd::loadEntry(size_t i) {
  appUrl = entryOf(androiAppUrls, i);
  currFileName = entryOf(filename, i);
  currMaxImage = entryOf(totalImages, i);
  analyticsId = entryOf(analyticNames, i);
  appName = entryOf(appNames, i);
  counter = 1;
}

void CrossPromotionAd::updatePromoAd() {
  const size_t count = filename.size();
  if (count == 0) {
    // Nothing to promote: an empty banner.
    loadEntry(0);
    currIndex = 0;
    return;
  }
  for (size_t tried = 0; tried < count; ++tried) {
    if (currIndex < 0 || static_cast<size_t>(currIndex) >= count) currIndex = 0;
    loadEntry(static_cast<size_t>(currIndex));
    ++currIndex;
    if (!appUrl.empty() && !currFileName.empty() && currMaxImage > 0) return;
  }
  // The last entry stays loaded, but it is not an app to show: an entry with frames and no
  // link would otherwise animate a banner that a tap cannot open.
  currMaxImage = 0;
}

std::string CrossPromotionAd::imageFile() {
  if (currMaxImage <= 0 || currFileName.empty()) {
    counter = 1;
    return {};
  }
  if (counter > currMaxImage || counter < 1) counter = 1;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", counter);
  ++counter;
  return currFileName + number;
}

void CrossPromotionAd::update() {
  const std::string name = imageFile();
  if (!name.empty() && adImage) {
    if (auto sprite = engine().resources().find<qv::Sprite>(name)) {
      adImage->sprite = std::move(sprite);
    } else if (missingSprites_.insert(name).second) {
      qv::logWarning("CrossPromotionAd: no sprite \"" + name + "\"");
    }
  }
  if (lblAppName) lblAppName->text = appName;
}

void CrossPromotionAd::tapOnAd() {
  if (appUrl.empty()) return;
  AnalyticsManager::instance().LogEvent("PROMO_Ad_" + analyticsId);
  qv::NativeServices::instance().openUrl(appUrl);
}

bool CrossPromotionAd::loadApps(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  if (in) text << in.rdbuf();
  std::string error;
  if (!readApps(text.str(), error)) {
    qv::logWarning("CrossPromotionAd: cannot read the promoted apps in " + path + " (" + error + ")");
    return false;
  }
  return true;
}

bool CrossPromotionAd::readApps(std::string_view text, std::string& error) {
  constexpr int kMaxDepth = 8;
  qv::JsonFault fault;
  const std::optional<nlohmann::ordered_json> parsed = qv::parseStrictJson(text, kMaxDepth, fault);
  if (!parsed) {
    error = fault.text();
    return false;
  }
  const nlohmann::json doc(*parsed);
  const nlohmann::json* apps = nullptr;
  if (doc.is_object())
    if (auto it = doc.find("apps"); it != doc.end() && it->is_array()) apps = &*it;
  if (!apps) {
    error = "no list \"apps\" in a JSON object";
    return false;
  }
  auto str = [](const nlohmann::json& app, const char* key) {
    auto it = app.find(key);
    return it != app.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  appNames.clear();
  analyticNames.clear();
  filename.clear();
  totalImages.clear();
  iOSAppUrls.clear();
  androiAppUrls.clear();
  for (const nlohmann::json& app : *apps) {
    if (!app.is_object()) continue;  // an unusable entry; the rest still count
    auto frames = app.find("frames");
    appNames.push_back(str(app, "name"));
    analyticNames.push_back(str(app, "analytics"));
    filename.push_back(str(app, "sprite"));
    // A frame count beyond any animation is as unusable as none.
    const std::int64_t n = frames != app.end() && frames->is_number_integer() ? frames->get<std::int64_t>() : 0;
    totalImages.push_back(n > 0 && n <= 9999 ? static_cast<int>(n) : 0);
    iOSAppUrls.push_back(str(app, "ios_url"));
    androiAppUrls.push_back(str(app, "android_url"));
  }
  return true;
}

}  // namespace Wux
