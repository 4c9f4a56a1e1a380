#include "game/services/cross_promotion_ad.h"

#include <gmock/gmock.h>

#include "game/services/analytics_fixture.h"
#include "platform/headless/native_recorder.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Wux::CrossPromotionAd;

struct App {
  std::string name, url, stem;
  int frames;
};

/// A banner (image and label on a canvas) whose lists hold the given apps; sprites for every
/// frame of every app are among the resources.
class CrossPromoTest : public AnalyticsTest {
 protected:
  CrossPromoTest() : native(installRecordingNativeServices()) {}

  CrossPromotionAd& banner(const std::vector<App>& apps) {
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& root = engine.createObject("Promo", &canvas.transform());
    root.setActive(false);
    auto& ad = root.addComponent<CrossPromotionAd>();
    ad.adImage = &engine.createObject("Image", &root.transform()).addComponent<Image>();
    ad.lblAppName = &engine.createObject("Name", &root.transform()).addComponent<Text>();
    for (const App& a : apps) {
      ad.appNames.push_back(a.name);
      ad.analyticNames.push_back(a.name + "_id");
      ad.filename.push_back(a.stem);
      ad.totalImages.push_back(a.frames);
      ad.iOSAppUrls.push_back("");
      ad.androiAppUrls.push_back(a.url);
      for (int i = 1; i <= a.frames && !a.stem.empty(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%03d", a.stem.c_str(), i);
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        engine.resources().add(name, sprite);
      }
    }
    return ad;
  }
  /// Shows the banner (hidden first when it is up) and returns the app it took.
  std::string show(CrossPromotionAd& ad) {
    ad.gameObject().setActive(false);
    ad.gameObject().setActive(true);
    return ad.appName;
  }

  RecordingNativeServices& native;
};

TEST_F(CrossPromoTest, FramesLoopOnePerRenderedFrame) {
  CrossPromotionAd& ad = banner({{"Ember Dojo", "market://details?id=a", "ad", 3}});
  show(ad);
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    frames(1);
    shown.push_back(ad.adImage->spriteName());
  }
  EXPECT_THAT(shown, ElementsAre("ad001", "ad002", "ad003", "ad001", "ad002"));
  EXPECT_EQ(ad.lblAppName->text, "Ember Dojo");
}

TEST_F(CrossPromoTest, FrameNamesHaveAtLeastThreeDigits) {
  CrossPromotionAd& ad = banner({});
  ad.currFileName = "ad";
  ad.currMaxImage = 1000;
  struct Case {
    int counter;
    const char* name;
  };
  for (const Case& c : {Case{1, "ad001"}, Case{12, "ad012"}, Case{999, "ad999"}, Case{1000, "ad1000"},
                        Case{1001, "ad001"}, Case{0, "ad001"}}) {
    ad.counter = c.counter;
    EXPECT_EQ(ad.imageFile(), c.name) << c.counter;
  }
}

TEST_F(CrossPromoTest, UnusableEntriesAreSkippedAndTheListCycles) {
  CrossPromotionAd& ad = banner({
      {"no link", "", "a", 3},
      {"First", "market://details?id=first", "f", 2},
      {"no frames", "market://details?id=x", "x", 0},
      {"no stem", "market://details?id=y", "", 4},
      {"Second", "https://store.qovlan.example/second", "s", 1},
  });
  EXPECT_EQ(show(ad), "First");
  EXPECT_EQ(show(ad), "Second");
  EXPECT_EQ(show(ad), "First");
  frames(1);
  EXPECT_EQ(ad.adImage->spriteName(), "f001") << "a new app starts at its first frame";
}

TEST_F(CrossPromoTest, WithoutAUsableEntryTheBannerShowsNothing) {
  CrossPromotionAd& ad = banner({{"no link", "", "a", 3}, {"no frames", "market://details?id=x", "x", 0}});
  EXPECT_EQ(show(ad), "no frames") << "the last entry stays loaded";
  frames(2);
  EXPECT_EQ(ad.adImage->spriteName(), "");
  ad.tapOnAd();
  ad.androiAppUrls.clear();  // lists shorter than the stems: those entries are unusable, no crash
  ad.filename = {"a", "b"};
  show(ad);
  ad.tapOnAd();
  EXPECT_THAT(native.details("url"), ElementsAre("market://details?id=x"));
  EXPECT_THAT(events(Client::AppEvents), ElementsAre("PROMO_Ad_no frames_id"));

  // The last entry tried has frames but no link: still no picture.
  CrossPromotionAd& unlinked = banner({{"no frames", "market://details?id=x", "x", 0}, {"no link", "", "b", 3}});
  EXPECT_EQ(show(unlinked), "no link");
  frames(2);
  EXPECT_EQ(unlinked.adImage->spriteName(), "");

  CrossPromotionAd& empty = banner({});
  show(empty);
  frames(1);
  empty.tapOnAd();
  EXPECT_EQ(empty.adImage->spriteName(), "");
}

TEST_F(CrossPromoTest, ATapLogsTheAppAndOpensItsLink) {
  CrossPromotionAd& ad = banner({{"Ember Dojo", "market://details?id=com.qovlan.emberdojo", "d", 3}});
  show(ad);
  ad.tapOnAd();
  EXPECT_THAT(events(Client::AppEvents), ElementsAre("PROMO_Ad_Ember Dojo_id"));
  EXPECT_THAT(native.details("url"), ElementsAre("market://details?id=com.qovlan.emberdojo"));
}

TEST_F(CrossPromoTest, TheShippedAppsHaveEveryFrameAsASprite) {
  CrossPromotionAd& ad = banner({});
  ASSERT_TRUE(ad.loadApps(std::string(QOVLAN_CONTENT_DIR) + "/promo/apps.json"));
  addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
  ASSERT_EQ(ad.filename.size(), 2u);
  for (size_t i = 0; i < ad.filename.size(); ++i) {
    EXPECT_TRUE(isOpenableUrl(ad.androiAppUrls[i])) << ad.androiAppUrls[i];
    ASSERT_GT(ad.totalImages[i], 1);
    for (int f = 1; f <= ad.totalImages[i]; ++f) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%03d", ad.filename[i].c_str(), f);
      EXPECT_TRUE(engine.resources().has<Sprite>(name)) << name;
    }
  }
  EXPECT_EQ(show(ad), "Ember Dojo");
  EXPECT_EQ(show(ad), "Lantern Run");

  LogCapture logs;
  EXPECT_FALSE(ad.loadApps("/no/such/apps.json"));
  EXPECT_EQ(ad.filename.size(), 2u) << "the lists stay as they were";
}

}  // namespace
}  // namespace qv::test
