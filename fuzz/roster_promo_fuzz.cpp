// libFuzzer target for two data files of the main screen: the roster file (content/roster.json)
// and the cross-promotion banner's promoted apps (content/promo/apps.json).
//
// The first input byte picks the form of the rest: even, a roster file; odd, a promoted-apps
// file. Sprites, templates and move files are looked up in memory: names of the shipped forms
// exist. Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - a refused file says why (the roster naming the file first) and the banner keeps its lists;
// - a roster read has ids from 1 up, once each in a list, and the sprites its entries name;
// - promoted apps read give parallel lists with frame counts 0..9999, and the banner then
//   shows a usable app whenever there is one, its frames counting 1, 2, ... and looping.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "game/services/cross_promotion_ad.h"
#include "game/state/roster_file.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "roster_promo_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

const Wux::RosterLookups& lookups() {
  static const Wux::RosterLookups l{
      [](const std::string& name) -> std::shared_ptr<const qv::Sprite> {
        if (name.rfind("portrait-", 0) != 0 && name.rfind("icon-", 0) != 0) return nullptr;
        auto s = std::make_shared<qv::Sprite>();
        s->name = name;
        return s;
      },
      [](const std::string& name) { return name.rfind("Fighter", 0) == 0 || name.rfind("Opponent", 0) == 0; },
      [](const std::string& moves) { return moves.size() > 5 && moves.ends_with(".json"); }};
  return l;
}

void roster(std::string_view text) {
  std::string error;
  auto r = Wux::parseRosterFile(text, "fuzz/roster.json", lookups(), error);
  if (!r) {
    const std::string prefix = "Roster fuzz/roster.json: ";
    if (error.rfind(prefix, 0) != 0 || error.size() <= prefix.size()) broken("a refused roster says why, after its name");
    return;
  }
  for (const auto* list : {&r->players, &r->enemies}) {
    std::set<int> ids;
    for (const Wux::CharacterModel& c : *list) {
      if (c.charId < 1) broken("an id is from 1 up");
      if (!ids.insert(c.charId).second) broken("an id comes once in its list");
      if (c.image && c.image->name.rfind("portrait-", 0) != 0 && c.image->name.rfind("icon-", 0) != 0)
        broken("an entry's sprite is the one it names");
    }
  }
}

void apps(std::string_view text) {
  Wux::CrossPromotionAd ad;
  ad.filename = {"kept"};
  std::string error;
  if (!ad.readApps(text, error)) {
    if (error.empty()) broken("a refused apps file says why");
    if (ad.filename.size() != 1 || ad.filename[0] != "kept") broken("a refused apps file leaves the lists");
    return;
  }
  const size_t n = ad.filename.size();
  if (ad.appNames.size() != n || ad.analyticNames.size() != n || ad.totalImages.size() != n ||
      ad.iOSAppUrls.size() != n || ad.androiAppUrls.size() != n)
    broken("the lists run in parallel");
  bool anyUsable = false;
  for (size_t i = 0; i < n; ++i) {
    if (ad.totalImages[i] < 0 || ad.totalImages[i] > 9999) broken("a frame count is 0..9999");
    anyUsable = anyUsable || (!ad.androiAppUrls[i].empty() && !ad.filename[i].empty() && ad.totalImages[i] > 0);
  }
  for (size_t pass = 0; pass < 3; ++pass) {
    ad.updatePromoAd();
    const bool usable = !ad.appUrl.empty() && !ad.currFileName.empty() && ad.currMaxImage > 0;
    if (usable != anyUsable) broken("the banner shows a usable app whenever there is one");
    if (!usable) {
      if (!ad.imageFile().empty()) broken("no picture without a usable app");
      continue;
    }
    auto showsFrame = [&](int frame) {
      char number[16];
      std::snprintf(number, sizeof number, "%03d", frame);
      if (ad.imageFile() != ad.currFileName + number) broken("the frames count 1, 2, ... and loop");
    };
    const int frames = std::min(ad.currMaxImage, 12);
    for (int f = 1; f <= frames; ++f) showsFrame(f);
    if (ad.currMaxImage <= 12) showsFrame(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::setStderrLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    apps(text);
  else
    roster(text);
  return 0;
}
