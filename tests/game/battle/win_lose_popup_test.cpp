// The result popup built from its template: banners, stars and buttons by result, the
// screenshot for sharing, and the rematch.
#include "game/battle/win_lose_popup.h"

#include <gmock/gmock.h>

#include <string>

#include "content/templates/result_popup.h"
#include "game/battle/battle_manager.h"
#include "game/services/analytics_fixture.h"
#include "game/ui/app_macros.h"
#include "game/services/photo_capture.h"
#include "platform/headless/native_recorder.h"
#include "platform/ui.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using Wux::BattleResult;
using Wux::WinLosePopUp;

class ResultPopup : public AnalyticsTest {
 protected:
  ResultPopup() : native(installRecordingNativeServices()) {
    engine.registerScene("Game", [](Engine&) {});
    Wux::GameStateManager::setEngine(&engine);
    popup = content::buildResultPopup(engine).getComponent<WinLosePopUp>();
    frames(1);
  }
  bool shown(const char* part) const {
    Transform* t = popup->transform().find(std::string("Panel/") + part);
    return t && t->gameObject().activeInHierarchy();
  }
  Button& button(const char* name) const {
    return *popup->transform().find(std::string("Panel/") + name)->gameObject().getComponent<Button>();
  }
  Color starColor(int i) const { return popup->stars[static_cast<size_t>(i)]->color; }

  RecordingNativeServices& native;
  WinLosePopUp* popup = nullptr;
};

TEST_F(ResultPopup, ALostBattleShowsTheLostBannerAndNeverOffersARematch) {
  popup->Show(BattleResult::PlayerLose);
  EXPECT_TRUE(shown("LoseBanner"));
  EXPECT_FALSE(shown("WinBanner"));
  EXPECT_FALSE(shown("TiedBanner"));
  for (const char* b : {"Next", "Share", "Rematch"}) EXPECT_FALSE(shown(b)) << b;
  for (int i = 0; i < 3; ++i) EXPECT_LT(starColor(i).a, 1) << "star " << i << " stays empty";

  popup->showNextButton();
  EXPECT_TRUE(shown("Next"));
  EXPECT_TRUE(shown("Share"));
  EXPECT_FALSE(shown("Rematch"));
}

TEST_F(ResultPopup, AWonBattleFillsTheStarsAndOffersAllThreeButtons) {
  popup->Show(BattleResult::PlayerWin);
  EXPECT_TRUE(shown("WinBanner"));
  EXPECT_FALSE(shown("LoseBanner"));
  EXPECT_FALSE(shown("Rematch"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(starColor(i).a, 1) << "star " << i;
  popup->showNextButton();
  for (const char* b : {"Next", "Share", "Rematch"}) EXPECT_TRUE(shown(b)) << b;
}

TEST_F(ResultPopup, TheBannerPopsInWithItsResultState) {
  popup->Show(BattleResult::Tied);
  EXPECT_TRUE(shown("TiedBanner"));
  Transform& banner = *popup->transform().find("Panel/TiedBanner");
  frames(3);
  EXPECT_LT(banner.localScale.x, 1);
  frames(60);
  EXPECT_NEAR(banner.localScale.x, 1, 1e-3);
}

TEST_F(ResultPopup, HideAndShowTheWholePopup) {
  popup->Hide();
  EXPECT_FALSE(popup->gameObject().activeSelf());
  popup->Show(BattleResult::PlayerWin);
  EXPECT_TRUE(popup->gameObject().activeSelf());
}

TEST_F(ResultPopup, RematchCallsTheControllerByNameAndHides) {
  struct Controller : Component {
    int rematches = 0;
    Controller() { bindMethod("ReMatch", [this] { ++rematches; }); }
  };
  auto& controller = engine.createObject("GameController").addComponent<Controller>();
  popup->gameController = &controller;
  popup->Show(BattleResult::PlayerWin);
  popup->showNextButton();
  button("Rematch").click();
  EXPECT_EQ(controller.rematches, 1);
  EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST_F(ResultPopup, RematchWithoutAControllerStartsTheBattleAgain) {
  Wux::BattleManager::shared().onEnemyDead();
  Wux::BattleManager::shared().incrementRound();
  popup->ReMatchButtonClicked();
  frames(1);
  EXPECT_EQ(engine.activeScene(), "Game");
  EXPECT_EQ(Wux::BattleManager::shared().playerWon(), 0);
  EXPECT_EQ(Wux::BattleManager::shared().round, 1);
}

TEST_F(ResultPopup, ShareAttachesTheScreenshotOnceItIsWritten) {
  Settings::global().set(Wux::AppMacros::kAppUrlSetting, "https://store.qovlan.example/app");
  auto& capture = engine.createObject("Capture").addComponent<Wux::PhotoCapture>();
  frames(1);
  popup->Show(BattleResult::PlayerWin);
  popup->showNextButton();
  button("Share").click();  // no picture yet: the store link
  capture.didCapture.raise("/cache/temp.png");
  EXPECT_EQ(popup->photoFilePath, "/cache/temp.png");
  button("Share").click();
  EXPECT_THAT(native.records(), ElementsAre(RecordingNativeServices::Record{"share_text", "https://store.qovlan.example/app"},
                                            RecordingNativeServices::Record{"share_file", "/cache/temp.png"}));
}

TEST_F(ResultPopup, ADestroyedPopupHearsNoLaterCapture) {
  auto& capture = engine.createObject("Capture").addComponent<Wux::PhotoCapture>();
  frames(1);
  popup->showNextButton();
  EXPECT_EQ(capture.didCapture.size(), 1u);
  engine.destroy(popup->gameObject());
  frames(1);
  EXPECT_EQ(capture.didCapture.size(), 0u);
  capture.didCapture.raise("/cache/temp.png");  // must not reach the freed popup
}

TEST_F(ResultPopup, FindsItsButtonsByNameWhenNotWired) {
  WinLosePopUp* bare = engine.build([&] {
    GameObject& root = engine.createObject("Popup");
    for (const char* name : {"Next", "Share", "Rematch"}) {
      GameObject& b = engine.createObject(name, &root.transform());
      b.addComponent<Button>();
    }
    return &root.addComponent<WinLosePopUp>();
  });
  ASSERT_TRUE(bare->nextBtn);
  ASSERT_TRUE(bare->shareBtn);
  ASSERT_TRUE(bare->reMatchBtn);
  EXPECT_EQ(bare->reMatchBtn->gameObject().name(), "Rematch");
  bare->Show(BattleResult::PlayerLose);  // no banners: buttons still follow
  bare->showNextButton();
  EXPECT_TRUE(bare->nextBtn->gameObject().activeSelf());
  EXPECT_FALSE(bare->reMatchBtn->gameObject().activeSelf());
}

TEST_F(ResultPopup, ButtonsGivenAfterCreationAreWiredOnceWhenTheSceneStarts) {
  GameObject& root = engine.createObject("Popup");
  auto& late = root.addComponent<WinLosePopUp>();  // awake ran: nothing to find yet
  auto& next = engine.createObject("Elsewhere").addComponent<Button>();
  late.nextBtn = &next;
  frames(1);
  EXPECT_EQ(next.onClick.size(), 1u);
}

}  // namespace
}  // namespace qv::test
