// The battle's screen: the objects the battle controller finds by name, the bars bound to each
// side, the layout of the top strip, and the screens its manager switches.
#include <gtest/gtest.h>

#include <string>

#include "content/templates/battle_hud.h"
#include "content/templates/combat_templates.h"
#include "game/combat/level/game_over_scrn.h"
#include "game/combat/level/health_bar.h"
#include "game/combat/level/hud_player_portrait.h"
#include "game/combat/level/ui_fader.h"
#include "game/combat/level/ui_manager.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/input_manager.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

namespace N = content::BattleHUDNames;

class BattleHUD : public EngineTest {
 protected:
  BattleHUD() {
    engine.addSystem(ui, SystemPriority::UI);
    addSpriteFiles(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/sprites");
    content::registerCombatTemplates(engine);
    hud = engine.instantiate(content::kBattleHUDTemplate);
  }
  ~BattleHUD() override {
    engine.shutdown();  // the screen's components go while the UI system is still there
    engine.removeSystem(ui);
  }
  GameObject& named(std::string_view name) {
    GameObject* o = engine.find(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return o ? *o : *hud;
  }
  Rect rectOf(std::string_view name) { return named(name).getComponent<RectTransform>()->canvasRect(); }
  GameObject& unit(const char* tag) {
    GameObject& o = engine.createObject(tag);
    o.setTag(tag);
    return o;
  }

  LogCapture logs;
  UiSystem ui{engine};
  GameObject* hud = nullptr;
};

TEST_F(BattleHUD, HasEveryNamedPartAndNoErrors) {
  ASSERT_NE(hud, nullptr);
  frames(1);
  // The opponent's slider is hidden until its first health change.
  for (std::string_view name : {N::PlayerBar, N::EnemyBar, N::PlayerHealth, N::EnemyName, N::PlayerName,
                                N::PlayerPortrait, N::EnemyPortrait, N::PlayerStars, N::EnemyStars, N::RoundClock,
                                N::CenterLabel, N::Pause})
    EXPECT_NE(engine.find(name), nullptr) << name;
  for (const char* star : {"PlayerStar1", "PlayerStar2", "PlayerStar3", "EnemyStar1", "EnemyStar2", "EnemyStar3"}) {
    auto* image = named(star).getComponent<Image>();
    ASSERT_NE(image, nullptr) << star;
    EXPECT_EQ(image->spriteName(), "star-empty");
  }
  EXPECT_NE(named(N::RoundClock).getComponent<Text>(), nullptr);
  EXPECT_NE(named(N::CenterLabel).getComponent<Text>(), nullptr);
  EXPECT_NE(named(N::Pause).getComponent<Button>(), nullptr);
  EXPECT_NE(named(N::PlayerPortrait).getComponent<HUDPlayerPortrait>(), nullptr);
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
}

TEST_F(BattleHUD, TheBarsMeetAtTheClockWithTheStarsBelowAndThePortraitsOutside) {
  frames(1);
  const Rect player = rectOf(N::PlayerBar), enemy = rectOf(N::EnemyBar), clock = rectOf("ClockPlate");
  EXPECT_FLOAT_EQ(player.y, enemy.y);
  EXPECT_NEAR(player.center().y, clock.center().y, 4);
  EXPECT_NEAR(player.xMax(), clock.x, 8);
  EXPECT_NEAR(enemy.x, clock.xMax(), 8);
  EXPECT_NEAR(player.xMax() + enemy.x, 2 * clock.center().x, 0.01f);  // mirrored about the clock
  EXPECT_LT(rectOf(N::PlayerPortrait).xMax(), player.x);
  EXPECT_GT(rectOf(N::EnemyPortrait).x, enemy.xMax());
  EXPECT_LT(rectOf(N::PlayerStars).yMax(), player.y + 0.01f);
  EXPECT_LT(rectOf(N::EnemyStars).yMax(), enemy.y + 0.01f);
  EXPECT_LT(rectOf(N::Pause).yMax(), clock.y + 0.01f);
  EXPECT_GT(rectOf(N::CenterLabel).center().y, 360);
}

TEST_F(BattleHUD, EachBarFollowsItsOwnSide) {
  GameObject& player = unit("Player");
  GameObject& enemy = unit("Enemy");
  frames(1);
  auto* playerBar = named(N::PlayerBar).getComponent<HealthBar>();
  auto* enemyBar = named(N::EnemyBar).getComponent<HealthBar>();
  ASSERT_TRUE(playerBar && enemyBar);
  EXPECT_TRUE(playerBar->isPlayer);
  EXPECT_FALSE(enemyBar->isPlayer);
  EXPECT_EQ(enemyBar->nameField.get(), named(N::EnemyName).getComponent<Text>());
  EXPECT_TRUE(named(N::PlayerHealth).activeSelf());
  EXPECT_EQ(engine.find(N::EnemyHealth), nullptr);  // hidden until the opponent's first change

  HealthSystem::onHealthChange.raise(0.5f, &player);
  HealthSystem::onHealthChange.raise(0.25f, &enemy);
  frames(1);
  EXPECT_FLOAT_EQ(named(N::PlayerHealth).getComponent<Slider>()->value(), 0.5f);
  EXPECT_FLOAT_EQ(named(N::EnemyHealth).getComponent<Slider>()->value(), 0.25f);
  // The fill is cut at the value: half the player's bar, a quarter of the opponent's.
  const Rect playerFill = named(N::PlayerHealth).transform().find("FillArea/Fill")->gameObject()
                              .getComponent<RectTransform>()->canvasRect();
  const Rect playerArea = named(N::PlayerHealth).transform().find("FillArea")->gameObject()
                              .getComponent<RectTransform>()->canvasRect();
  EXPECT_NEAR(playerFill.width, playerArea.width * 0.5f, 0.5f);
  EXPECT_NEAR(playerFill.x, playerArea.x, 0.5f);
}

TEST_F(BattleHUD, ItsManagerSwitchesTheControlsAndTheGameOverScreenAndFadesOnTop) {
  auto* manager = hud->getComponent<UIManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->UI_fader);
  Transform& root = hud->transform();
  EXPECT_EQ(&manager->UI_fader->transform(), root.child(root.childCount() - 1));  // drawn over everything
  GameObject& gameOver = root.find(N::GameOver)->gameObject();
  EXPECT_FALSE(gameOver.activeSelf());
  EXPECT_EQ(gameOver.getComponent<GameOverScrn>()->fader.get(), manager->UI_fader.get());

  // The screen opens covered; the input manager shows the touch controls through this
  // manager when the fight starts, and that fades the screen in.
  Image* cover = manager->UI_fader->img.get();
  EXPECT_TRUE(cover->enabled());
  EXPECT_FLOAT_EQ(cover->color.a, 1);
  GameObject& controls = root.find(InputManager::kTouchScreenControls)->gameObject();
  controls.setActive(false);
  engine.build([&] { engine.createObject("Input").addComponent<InputManager>(); });
  frames(1);
  EXPECT_TRUE(controls.activeSelf());
  frames(90);
  EXPECT_FALSE(cover->enabled());

  manager->ShowMenu(std::string(N::GameOver));
  EXPECT_TRUE(gameOver.activeSelf());
  EXPECT_FALSE(controls.activeSelf());
  frames(30);
  EXPECT_TRUE(cover->enabled());  // each screen shown fades in again, after a short delay
  frames(60);
  EXPECT_FALSE(cover->enabled());
}

}  // namespace
}  // namespace qv::test
