// The hand weapon: wear on use or on hit, the breaking sound of its last hit, its broken end.
#include "game/combat/level/weapon.h"

#include <gmock/gmock.h>

#include <string>

#include "level_test_support.h"

namespace qv::test {
namespace {

Weapon weapon(DEGENERATETYPE type, int uses, std::string breakSound = "snap") {
  Weapon w;
  w.degenerateType = type;
  w.timesToUse = uses;
  w.damageObject.hitSFX = "thud";
  w.breakSound = std::move(breakSound);
  return w;
}

TEST(LevelWeapon, UsesAndHitsWearItByItsTypeAndTheLastHitSoundsLikeBreaking) {
  struct Case {
    const char* what;
    DEGENERATETYPE type;
    int uses;
    const char* breakSound;
    int usesAfterHit;
    const char* hitSFXAfterHit;
  };
  const Case cases[] = {
      {"hit-worn, two left: one left, breaking", DEGENERATETYPE::DEGENERATEONHIT, 2, "snap", 1, "snap"},
      {"hit-worn, three left", DEGENERATETYPE::DEGENERATEONHIT, 3, "snap", 2, "thud"},
      {"hit-worn, last one", DEGENERATETYPE::DEGENERATEONHIT, 1, "snap", 0, "thud"},
      {"use-worn, one left: a hit costs nothing", DEGENERATETYPE::DEGENERATEONUSE, 1, "snap", 1, "snap"},
      {"use-worn, two left", DEGENERATETYPE::DEGENERATEONUSE, 2, "snap", 2, "thud"},
      {"no break sound keeps the hit sound", DEGENERATETYPE::DEGENERATEONHIT, 2, "", 1, "thud"},
      {"worn out stays at 0", DEGENERATETYPE::DEGENERATEONHIT, 0, "snap", 0, "thud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Weapon w = weapon(c.type, c.uses, c.breakSound);
    w.onHitSomething();
    EXPECT_EQ(w.timesToUse, c.usesAfterHit);
    EXPECT_EQ(w.damageObject.hitSFX, c.hitSFXAfterHit);
  }
}

TEST(LevelWeapon, EveryUseCostsOneDownToZero) {
  for (DEGENERATETYPE type : {DEGENERATETYPE::DEGENERATEONUSE, DEGENERATETYPE::DEGENERATEONHIT}) {
    Weapon w = weapon(type, 2);
    w.useWeapon();
    EXPECT_EQ(w.timesToUse, 1);
    w.useWeapon();
    w.useWeapon();
    EXPECT_EQ(w.timesToUse, 0);
  }
}

TEST(LevelWeapon, AUseWornWeaponGoingDownToItsLastUseMakesThatUseSoundLikeBreaking) {
  // Two uses: the first swing lands with the normal sound and leaves one use; the second lands
  // with the breaking sound.
  Weapon w = weapon(DEGENERATETYPE::DEGENERATEONUSE, 2);
  w.useWeapon();
  EXPECT_EQ(w.damageObject.hitSFX, "thud");
  w.onHitSomething();
  w.useWeapon();
  EXPECT_EQ(w.damageObject.hitSFX, "snap");
  EXPECT_EQ(w.timesToUse, 0);
}

class LevelWeaponBreak : public LevelTest {};

TEST_F(LevelWeaponBreak, TheBrokenEndAppearsWhereTheHandCopyIsAndNeedsBoth) {
  registerMarker("Splinters");
  GameObject& hand = engine.createObject("BokkenHand");
  hand.transform().localPosition = {1, 1.2f, 0.3f};

  Weapon w = weapon(DEGENERATETYPE::DEGENERATEONHIT, 0);
  w.BreakWeapon(engine);  // no end state, no hand copy
  w.WeaponEndState = "Splinters";
  w.BreakWeapon(engine);  // no hand copy
  EXPECT_TRUE(objectsNamed("Splinters").empty());

  w.playerHandInstance = &hand;
  w.BreakWeapon(engine);
  ASSERT_EQ(objectsNamed("Splinters").size(), 1u);
  EXPECT_EQ(objectsNamed("Splinters")[0]->transform().position(), (Vec3{1, 1.2f, 0.3f}));
}

}  // namespace
}  // namespace qv::test
