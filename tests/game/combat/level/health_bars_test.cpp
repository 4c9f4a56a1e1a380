// The HUD's health bars tell the units apart by the event's object, the opponent's bar comes
// and goes with its health; the player's portrait; the spawn point.
#include <gtest/gtest.h>

#include "game/combat/enemy/enemy_actions.h"
#include "game/combat/level/health_bar.h"
#include "game/combat/level/hud_player_portrait.h"
#include "game/combat/level/player_spawn_point.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/player_combat.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

class HealthBars : public EngineTest {
 protected:
  // Builds a bar whose untouched state can be recognised: the slider at 1 and the name "(unset)".
  // A test can thus tell a bar that ignored an event from one that took it.
  HealthBar& bar(bool isPlayer) {
    return engine.build([&]() -> HealthBar& {
      GameObject& root = engine.createObject(isPlayer ? "PlayerBar" : "EnemyBar");
      root.addComponent<Canvas>();
      auto& b = root.addComponent<HealthBar>();
      b.isPlayer = isPlayer;
      GameObject& s = engine.createObject("Slider", &root.transform());
      auto& slider = s.addComponent<Slider>();
      slider.setValueWithoutNotify(1);
      b.HpSlider = &slider;
      b.nameField = &engine.createObject("Name", &root.transform()).addComponent<Text>();
      b.nameField->text = "(unset)";
      return b;
    });
  }
  // Without a name the unit gets no EnemyActions at all, which is how the test of a nameless
  // opponent gets its unit.
  GameObject& unit(const char* tag, const char* name = nullptr) {
    return engine.build([&]() -> GameObject& {
      GameObject& o = engine.createObject(tag);
      o.setTag(tag);
      if (name) o.addComponent<EnemyActions>().enemyName = name;
      return o;
    });
  }
  // Looks at the slider's object and not at the bar's root, since hiding a bar switches off only
  // the slider and leaves the component listening.
  static bool shown(const HealthBar& b) { return b.HpSlider->gameObject().activeSelf(); }
  static float value(const HealthBar& b) { return b.HpSlider->value(); }
};

TEST_F(HealthBars, EachBarTakesOnlyItsOwnSidesEvents) {
  HealthBar& player = bar(true);
  HealthBar& enemy = bar(false);
  GameObject& p = unit("Player");
  GameObject& e = unit("Enemy", "RONIN");
  // Belongs to neither side, so neither bar may react to it.
  GameObject& crate = unit("Untagged");
  frames(1);
  EXPECT_TRUE(shown(player));
  // The opponent's bar is hidden from the start and waits for the first event of an enemy; the
  // player's is there at once.
  EXPECT_FALSE(shown(enemy));

  HealthSystem::onHealthChange.raise(0.25f, &p);
  EXPECT_FLOAT_EQ(value(player), 0.25f);
  EXPECT_FALSE(shown(enemy));  // the player's event leaves the opponent's bar alone
  EXPECT_FLOAT_EQ(value(enemy), 1);
  EXPECT_EQ(enemy.nameField->text, "(unset)");

  HealthSystem::onHealthChange.raise(0.5f, &e);
  EXPECT_FLOAT_EQ(value(player), 0.25f);
  EXPECT_TRUE(shown(enemy));
  EXPECT_FLOAT_EQ(value(enemy), 0.5f);
  EXPECT_EQ(enemy.nameField->text, "RONIN");
  EXPECT_EQ(player.nameField->text, "(unset)");

  // An object with neither side's tag and no object at all must both be passed over. The 0.1
  // differs from the values already shown, so a bar that took either event would be found out.
  HealthSystem::onHealthChange.raise(0.1f, &crate);
  HealthSystem::onHealthChange.raise(0.1f, nullptr);
  EXPECT_FLOAT_EQ(value(player), 0.25f);
  EXPECT_FLOAT_EQ(value(enemy), 0.5f);
}

TEST_F(HealthBars, TheOpponentsBarGoesTwoSecondsAfterItsHealthReachesZero) {
  HealthBar& enemy = bar(false);
  GameObject& e = unit("Enemy", "RONIN");
  frames(1);
  // Zero health does not hide the bar at once: it first shows the empty bar, and the hiding
  // follows on a delay.
  HealthSystem::onHealthChange.raise(0.0f, &e);
  EXPECT_TRUE(shown(enemy));
  frames(114);  // 1.9 s
  EXPECT_TRUE(shown(enemy));
  EXPECT_EQ(enemy.nameField->text, "RONIN");
  // 121 frames in all, about 2.02 s, just past the two seconds.
  frames(7);
  EXPECT_FALSE(shown(enemy));
  EXPECT_EQ(enemy.nameField->text, "");
  // The bar itself keeps listening while its slider is hidden.
  HealthSystem::onHealthChange.raise(1.0f, &e);
  // The event brings the slider back within the same call; no frame has to run.
  EXPECT_TRUE(shown(enemy));
}

TEST_F(HealthBars, AnOpponentWithoutActionsKeepsTheNameShown) {
  HealthBar& enemy = bar(false);
  GameObject& e = unit("Enemy");
  frames(1);
  HealthSystem::onHealthChange.raise(0.5f, &e);
  // The opponent's name comes from EnemyActions. Without that component the text is left as it
  // was, while the health is still shown.
  EXPECT_EQ(enemy.nameField->text, "(unset)");
  EXPECT_FLOAT_EQ(value(enemy), 0.5f);
}

TEST_F(HealthBars, ARealUnitsHealthSystemDrivesTheBar) {
  HealthBar& player = bar(true);
  GameObject& p = unit("Player");
  auto& health = engine.build([&]() -> HealthSystem& { return p.addComponent<HealthSystem>(); });
  frames(1);
  // No maximum is set here, so the expected 0.75 rests on the component's own default: from full
  // health, (20 - 5) / 20.
  health.SubstractHealth(5);
  EXPECT_FLOAT_EQ(value(player), 0.75f);
}

TEST_F(HealthBars, ThePortraitShowsTheChosenSpriteAndKeepsItsOwnForAnUnknownOne) {
  // Only these two sprites are known to the resources, which is what makes "portrait-nobody" an
  // unknown one.
  for (const char* name : {"portrait-fighter-1", "portrait-fighter-2"}) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    engine.resources().add(name, sprite);
  }
  auto make = [&](const char* chosen) -> Image& {
    return engine.build([&]() -> Image& {
      GameObject& o = engine.createObject("Portrait");
      auto& image = o.addComponent<Image>();
      // Each image begins with the first sprite, so a choice that fails shows as this name
      // remaining and not as an empty picture.
      image.setSprite("portrait-fighter-1");
      auto& portrait = o.addComponent<HUDPlayerPortrait>();
      portrait.playerPortrait = &image;
      portrait.PlayerHUDPortrait = chosen;
      return image;
    });
  };
  Image& chosen = make("portrait-fighter-2");
  Image& unknown = make("portrait-nobody");
  Image& none = make("");
  frames(1);
  EXPECT_EQ(chosen.spriteName(), "portrait-fighter-2");
  EXPECT_EQ(unknown.spriteName(), "portrait-fighter-1");
  EXPECT_EQ(none.spriteName(), "portrait-fighter-1");
}

class SpawnPoint : public EngineTest {
 protected:
  SpawnPoint() {
    // The tag lets the last test look for any player in the scene, and PlayerCombat holds the
    // direction that resetPosition() turns back.
    engine.registerTemplate("Fighter", [](Engine& e) -> GameObject& {
      GameObject& o = e.createObject("Fighter");
      o.setTag("Player");
      o.addComponent<PlayerCombat>();
      return o;
    });
  }
  PlayerSpawnPoint& spawn(const std::string& prefab) {
    // Position and template name must be set inside the build call: the fighter is made on
    // creation, and the tests check it without running a frame.
    return engine.build([&]() -> PlayerSpawnPoint& {
      GameObject& o = engine.createObject("PlayerSpawnPoint");
      o.transform().localPosition = {2, 0, 1};
      auto& s = o.addComponent<PlayerSpawnPoint>();
      s.defaultPlayerPrefab = prefab;
      return s;
    });
  }
  // Listens from before the spawn point is built, so a message written during creation is not
  // lost.
  LogCapture logs;
};

TEST_F(SpawnPoint, MakesTheChosenFighterAtItsPositionOnCreation) {
  PlayerSpawnPoint& s = spawn("Fighter");
  ASSERT_TRUE(s.player);
  EXPECT_EQ(s.player->name(), "Fighter");
  EXPECT_FLOAT_EQ(s.player->transform().position().x, 2);
  EXPECT_FLOAT_EQ(s.player->transform().position().z, 1);
  EXPECT_FLOAT_EQ(s.initialPos.x, 2);
  EXPECT_EQ(logs.count(LogLevel::Debug), 0u);

  // Moves and turns the fighter away from its starting state, so the reset must visibly undo both:
  // x from -3 back to 2, and the direction from Left to Right.
  s.player->transform().setPosition({-3, 0, 0});
  s.player->getComponent<PlayerCombat>()->currentDirection = DIRECTION::Left;
  s.resetPosition();
  EXPECT_FLOAT_EQ(s.player->transform().position().x, 2);
  EXPECT_EQ(s.player->getComponent<PlayerCombat>()->currentDirection, DIRECTION::Right);
}

TEST_F(SpawnPoint, WithoutAChoiceItSaysSoAndMakesNothing) {
  PlayerSpawnPoint& s = spawn("");
  EXPECT_FALSE(s.player);
  // The double space is part of the message's text and must stay in both places.
  EXPECT_TRUE(logs.has(LogLevel::Debug, "Please assign a default player prefab in the  playerSpawnPoint"));
  s.resetPosition();  // nothing to move
  EXPECT_EQ(engine.findWithTag("Player"), nullptr);
}

}  // namespace
}  // namespace qv::test
